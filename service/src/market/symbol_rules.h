#pragma once
// What a market symbol may look like: letters, digits and ^ = . - only, at most 32 characters;
// and the one upper-casing every market uses for symbols and their look-ups.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service::market {

inline constexpr std::size_t kMaxSymbolLength = 32;

bool is_symbol_shaped(std::string_view text);

// ASCII letters only, whatever the locale.
std::string ascii_upper(std::string_view text);

// The symbol-shaped pieces of a comma-separated list, in order; the others are left out.
std::vector<std::string> symbols_in_list(std::string_view list);

} // namespace orvane::service::market
