#pragma once
// Result<T>: the value of an operation or the error that stopped it. Expected failures
// (bad input, an unknown id, a refused sign-in) travel as values; the HTTP layer maps the
// error code to a status.
#include <string>
#include <utility>
#include <variant>

namespace orvane::service {

enum class ErrorCode {
    invalid_input,        // 400
    unauthorized,         // 401
    not_found,            // 404
    conflict,             // 409
    too_many_requests,    // 429
    upstream_unavailable, // 502: a host the service depends on cannot answer
    unavailable,          // 503: the service itself is too busy
};

struct Error {
    ErrorCode code;
    std::string message;
};

template <typename T> class [[nodiscard]] Result {
  public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<T>(m_state); }
    const T& value() const { return std::get<T>(m_state); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<Error>(m_state); }

  private:
    std::variant<T, Error> m_state;
};

// For operations that yield nothing but may fail.
struct Done {};

inline Error invalid_input(std::string message) {
    return {ErrorCode::invalid_input, std::move(message)};
}
inline Error not_found(std::string message) {
    return {ErrorCode::not_found, std::move(message)};
}

} // namespace orvane::service
