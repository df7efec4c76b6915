/*
 * Reads a request's query parameters and path id, returning an error in place of a missing or
 * malformed value.
 */
#include "http/account_handler.h"

#include <charconv>

namespace orvane::service {

Result<std::string> required_param(const Request& req, const char* name) {
    const auto* value = req.query_value(name);
    if (!value)
        return invalid_input(std::string(name) + " is required");
    return *value;
}

Result<std::int64_t> id_in_path(const Request& req, const char* not_found_text) {
    const std::string& value = req.path_param(0);
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
    // The whole text must be digits: "12x" stops before the x, and an overflowing number sets ec.
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || id <= 0)
        return not_found(not_found_text);
    return id;
}

} // namespace orvane::service
