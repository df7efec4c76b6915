#pragma once
// A value or an error text: what every fallible operation of the shell returns.
#include <string>
#include <utility>
#include <variant>

namespace orvane {

struct Error {
    std::string message;
};

template <typename T> class Result {
  public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(m_state); }
    const T& value() const& { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const Error& error() const { return std::get<Error>(m_state); }

  private:
    std::variant<T, Error> m_state;
};

inline Error make_error(std::string message) {
    return Error{std::move(message)};
}

} // namespace orvane
