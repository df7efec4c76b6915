/*
 * Builds day charts in steps: day_sparks takes the previous closes from one quotes call, reads a
 * chart for each symbol that got a quote and shortens it with thin_points, and sparks_json writes
 * the result as one object keyed by symbol.
 */
#include "market/spark.h"

#include "market/market_unavailable.h"

#include <unordered_map>

namespace orvane::service::market {

std::vector<ChartPoint> thin_points(std::span<const ChartPoint> points, std::size_t max_points) {
    if (points.size() <= max_points)
        return {points.begin(), points.end()};
    // The even spread divides by max_points - 1, so limits of 1 and 0 are settled here. back() is
    // valid because points outnumber max_points.
    if (max_points < 2)
        return max_points == 1 ? std::vector<ChartPoint>{points.back()} : std::vector<ChartPoint>{};
    std::vector<ChartPoint> thinned;
    thinned.reserve(max_points);
    // Adding half the divisor rounds to the nearest index: for 6 points cut to 3, last is 5, i = 1
    // gives (10 + 2) / 4 = 3 and i = 2 gives 22 / 4 = 5.
    const std::size_t last = points.size() - 1;
    // Rounded to the nearest index; more points than picks, so no index repeats.
    for (std::size_t i = 0; i < max_points; ++i)
        thinned.push_back(points[(i * last * 2 + (max_points - 1)) / ((max_points - 1) * 2)]);
    return thinned;
}

std::vector<Spark> day_sparks(const MarketSource& source, std::span<const std::string> symbols,
                              std::size_t max_points) {
    std::unordered_map<std::string, double> previous_closes;
    // A MarketUnavailable thrown here ends the whole call, unlike one from a single chart below.
    for (const auto& quote : source.quotes(symbols))
        previous_closes.emplace(quote.symbol, quote.regular_market_previous_close);
    std::vector<Spark> sparks;
    for (const auto& symbol : symbols) {
        const auto previous = previous_closes.find(symbol);
        if (previous == previous_closes.end())
            continue;
        std::optional<std::vector<ChartPoint>> points;
        try {
            points = source.chart(symbol, ChartRange::day1);
        } catch (const MarketUnavailable&) {
            // A list still shows the others' lines; this one is asked for again next time.
            continue;
        }
        if (points)
            sparks.push_back({symbol, previous->second, thin_points(*points, max_points)});
    }
    return sparks;
}

nlohmann::json sparks_json(const std::vector<Spark>& sparks) {
    auto body = nlohmann::json::object();
    for (const auto& spark : sparks) {
        auto points = nlohmann::json::array();
        for (const auto& point : spark.points)
            points.push_back({{"t", point.t}, {"c", point.c}});
        // A symbol listed twice yields two sparks but one key, and the later spark replaces the
        // earlier.
        body[spark.symbol] = {{"previousClose", spark.previous_close},
                              {"points", std::move(points)}};
    }
    return body;
}

} // namespace orvane::service::market
