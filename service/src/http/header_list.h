#pragma once
// Header fields in the order they came or are to be sent, looked up by name without regard
// to case, as HTTP names compare.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::service {

bool names_equal(std::string_view a, std::string_view b);

class HeaderList {
  public:
    using Field = std::pair<std::string, std::string>;

    void add(std::string name, std::string value);
    // Replaces every field of that name with one.
    void set(std::string_view name, std::string value);

    // The first field of that name, or nothing.
    const std::string* find(std::string_view name) const;
    // The first field's value, or an empty text.
    std::string_view value(std::string_view name) const;
    std::size_t count(std::string_view name) const;

    auto begin() const { return m_fields.begin(); }
    auto end() const { return m_fields.end(); }
    std::size_t size() const { return m_fields.size(); }

  private:
    std::vector<Field> m_fields;
};

} // namespace orvane::service
