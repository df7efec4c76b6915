#pragma once
// Small day charts for lists of symbols: each symbol's closes, thinned to a few points,
// with the previous close they are drawn against.
#include "market/market_source.h"
#include "market/market_types.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace orvane::service::market {

struct Spark {
    std::string symbol; // as the caller asked for it
    double previous_close = 0;
    std::vector<ChartPoint> points;
};

// At most max_points of the points, evenly spread, always keeping the first and the last.
std::vector<ChartPoint> thin_points(std::span<const ChartPoint> points, std::size_t max_points);

// One spark per known symbol, in the order asked; unknown symbols, and symbols whose chart
// the source cannot give right now, are left out.
std::vector<Spark> day_sparks(const MarketSource& source, std::span<const std::string> symbols,
                              std::size_t max_points);

// {"AAPL":{"previousClose":…,"points":[{"t":…,"c":…}]}, …}
nlohmann::json sparks_json(const std::vector<Spark>& sparks);

} // namespace orvane::service::market
