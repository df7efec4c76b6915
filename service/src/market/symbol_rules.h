#pragma once
// What a market symbol may look like: letters, digits and ^ = . - only, at most 32 characters.
#include <cstddef>
#include <string_view>

namespace orvane::service::market {

inline constexpr std::size_t kMaxSymbolLength = 32;

bool is_symbol_shaped(std::string_view text);

} // namespace orvane::service::market
