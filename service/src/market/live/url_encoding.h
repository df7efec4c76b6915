#pragma once
// Query and path values for upstream addresses.
#include <string>
#include <string_view>

namespace orvane::service::market {

// Every byte except A-Z a-z 0-9 - _ . ~ as %XX.
std::string url_encode(std::string_view text);

} // namespace orvane::service::market
