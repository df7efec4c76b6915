#pragma once
// What a market symbol may look like: letters, digits and ^ = . - only, at most 32 characters;
// and the one upper-casing every market uses for symbols and their look-ups.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::service::market {

inline constexpr std::size_t kMaxSymbolLength = 32;

bool is_symbol_shaped(std::string_view text);

// ASCII letters only, whatever the locale.
std::string ascii_upper(std::string_view text);

} // namespace orvane::service::market
