/*
 * Turns the wire names of chart ranges and mover lists into enumerators by exact, case-sensitive
 * comparison; the parsers share no state, and the caller decides what an empty result means.
 */
#include "market/market_types.h"

#include <array>
#include <utility>

namespace orvane::service::market {

std::optional<ChartRange> parse_chart_range(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, ChartRange>, 7> kRanges{{
        {"1d", ChartRange::day1},
        {"5d", ChartRange::day5},
        {"1mo", ChartRange::month1},
        {"6mo", ChartRange::month6},
        {"1y", ChartRange::year1},
        {"5y", ChartRange::year5},
        {"max", ChartRange::max},
    }};
    // Whole names are compared, so "1mo" matches while "1MO", "1m" and an empty text fall through
    // to nullopt.
    for (const auto& [name, range] : kRanges)
        if (name == text)
            return range;
    return std::nullopt;
}

std::optional<MoverType> parse_mover_type(std::string_view text) {
    if (text == "day_gainers")
        return MoverType::day_gainers;
    if (text == "day_losers")
        return MoverType::day_losers;
    if (text == "most_actives")
        return MoverType::most_actives;
    return std::nullopt;
}

} // namespace orvane::service::market
