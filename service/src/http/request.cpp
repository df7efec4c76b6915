/*
 * Looks query parameters up by a linear scan with exact comparison; a parameter present without a
 * value yields an empty string, and the fallback serves only absent names.
 */
#include "http/request.h"

#include <algorithm>

namespace orvane::service {

const std::string* Request::query_value(std::string_view name) const {
    const auto found = std::find_if(query.begin(), query.end(),
                                    [&](const auto& param) { return param.first == name; });
    return found == query.end() ? nullptr : &found->second;
}

std::string Request::query_or(std::string_view name, std::string fallback) const {
    const auto* value = query_value(name);
    return value ? *value : std::move(fallback);
}

} // namespace orvane::service
