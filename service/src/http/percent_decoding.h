#pragma once
// Percent-decoding of request paths and query strings. A '%' not followed by two hex digits
// stays as it is: a request is never refused for it, and the handler judges what it got.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::service {

// %XX sequences become their bytes; with plus_is_space, '+' becomes a space (query strings).
std::string percent_decode(std::string_view text, bool plus_is_space);

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=x+y" as decoded (name, value) pairs in order; a piece without '=' has an empty
// value, and pieces with an empty name are left out.
QueryParams parse_query(std::string_view query);

} // namespace orvane::service
