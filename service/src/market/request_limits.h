#pragma once
// How much one market read may ask for. Each bounds the work and the answer size that a
// single request can cause; the market routes refuse or shorten what goes beyond.
#include <cstddef>

namespace orvane::service::market {

// Symbols in one /api/quote/batch list (the dashboard sends 39).
inline constexpr std::size_t kMaxBatchSymbols = 250;
// A longer search text finds nothing.
inline constexpr std::size_t kMaxSearchLength = 100;
inline constexpr std::size_t kMaxNewsQueryLength = 100;
inline constexpr int kMaxMoverCount = 100;
inline constexpr int kMaxNewsLimit = 100;
// The headlines asked for without a query: the whole market's.
inline constexpr const char* kDefaultNewsQuery = "stock market";
// Symbols in one /api/spark list, and the points of each symbol's line.
inline constexpr std::size_t kMaxSparkSymbols = 100;
inline constexpr std::size_t kMaxSparkPoints = 80;

} // namespace orvane::service::market
