#pragma once
// Symbol search: exact symbol first, then symbols that start with the text, then instruments
// with a word of their name that starts with it. Case-insensitive; surrounding spaces ignored.
#include "market/demo/instrument.h"
#include "market/market_types.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvane::service::market {

inline constexpr std::size_t kMaxSearchResults = 10;

std::vector<SearchResult> search_instruments(const InstrumentTable& table, std::string_view text);

} // namespace orvane::service::market
