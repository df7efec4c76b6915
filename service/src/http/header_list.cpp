/*
 * Keeps header fields in a vector and searches it linearly, with names_equal() as the one
 * comparison behind set(), find() and count().
 */
#include "http/header_list.h"

#include <algorithm>
#include <strings.h>

namespace orvane::service {

bool names_equal(std::string_view a, std::string_view b) {
    // Sizes are compared first, so the bounded comparison stays inside both views, which need not
    // end in a null.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

void HeaderList::add(std::string name, std::string value) {
    m_fields.emplace_back(std::move(name), std::move(value));
}

void HeaderList::set(std::string_view name, std::string value) {
    // The new field goes to the end, not to the old one's position.
    std::erase_if(m_fields, [&](const Field& field) { return names_equal(field.first, name); });
    m_fields.emplace_back(std::string(name), std::move(value));
}

const std::string* HeaderList::find(std::string_view name) const {
    const auto found = std::find_if(m_fields.begin(), m_fields.end(), [&](const Field& field) {
        return names_equal(field.first, name);
    });
    return found == m_fields.end() ? nullptr : &found->second;
}

std::string_view HeaderList::value(std::string_view name) const {
    const auto* found = find(name);
    // The view points into the stored field, so it must not outlive a change to the list.
    return found ? std::string_view(*found) : std::string_view();
}

std::size_t HeaderList::count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(m_fields.begin(), m_fields.end(),
                      [&](const Field& field) { return names_equal(field.first, name); }));
}

} // namespace orvane::service
