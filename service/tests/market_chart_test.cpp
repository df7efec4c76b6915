// The demo market's charts: ascending points on each range's interval over each range's span,
// ending at the quote's price.
#include "market_test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace orvane::service::testing {
namespace {

// The tests fetch charts from a MarketTestServer at a chosen time and reduce the points to a few
// figures: the usual step, the span from first to last, and the correlation between two symbols.
// Times in the points are in seconds, as are the constants here, so steps and spans can be
// compared with them directly. The last point is tied to the separate quote route, which works
// because the clock is not moved between the two requests.
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kDay = 86400;

// The spans are bounds and not exact values, because weekends, month lengths and leap years shift
// the first point.
struct RangeCase {
    const char* range;
    std::int64_t interval; // the usual distance between two points
    std::int64_t min_span; // from the first point to the last
    std::int64_t max_span;
};

// The distance between neighbours that occurs most often.
std::int64_t usual_step(const nlohmann::json& points) {
    // The most frequent step is taken and not the average, so the long gaps over nights and
    // weekends do not distort it. Needs at least two points, since an empty map has no largest
    // entry to return. On a tie the shorter step wins, as the map is ordered by step.
    std::map<std::int64_t, int> counts;
    for (std::size_t i = 1; i < points.size(); ++i)
        ++counts[points[i]["t"].get<std::int64_t>() - points[i - 1]["t"].get<std::int64_t>()];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

TEST(MarketChart, EachRangeHasItsIntervalAndSpanAndEndsAtTheQuote) {
    // The 5y row works out to between 1811 and 1830 days: two weekly steps of slack below 5 * 365,
    // and five leap years' length above. The 5d row reaches 9 days because five sessions can cross
    // a weekend.
    const RangeCase cases[] = {
        {"1d", 5 * kMinute, 30 * kMinute, kDay}, // this session so far: 30 minutes for stocks
        {"5d", 15 * kMinute, 4 * kDay, 9 * kDay},
        {"1mo", 60 * kMinute, 27 * kDay, 31 * kDay},
        {"6mo", kDay, 175 * kDay, 184 * kDay},
        {"1y", kDay, 360 * kDay, 366 * kDay},
        {"5y", 7 * kDay, 5 * 365 * kDay - 14 * kDay, 5 * 366 * kDay},
    };
    MarketTestServer server(kWednesdayNyOpen);
    // The symbols cover a stock, an index, a future and a currency that trades around the clock,
    // each with different trading hours.
    for (const char* symbol : {"AAPL", "%5EGSPC", "CL%3DF", "BTC-USD"}) {
        const double price =
            server.get(std::string("/api/quote/") + symbol).body["quote"]["regularMarketPrice"];
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(symbol) + " " + c.range);
            const auto reply =
                server.get(std::string("/api/quote/") + symbol + "/chart?range=" + c.range);
            ASSERT_EQ(reply.status, 200);
            const auto& points = reply.body["points"];
            ASSERT_GE(points.size(), 3u);
            // Strictly ascending, so two points with the same time fail.
            for (std::size_t i = 1; i < points.size(); ++i)
                ASSERT_LT(points[i - 1]["t"].get<std::int64_t>(),
                          points[i]["t"].get<std::int64_t>());
            for (const auto& p : points)
                ASSERT_TRUE(p["c"].is_number());
            // Exact equality: the last point must carry the quote's own rounded price, not one
            // near it.
            EXPECT_EQ(points.back()["c"], price);
            EXPECT_LE(points.back()["t"].get<std::int64_t>(), server.now());
            // Only the interval and span checks are skipped here; the order, price and clock
            // checks above have already run for this case.
            if (std::string(symbol) == "BTC-USD" && std::string(c.range) == "1d")
                continue;
            const auto span =
                points.back()["t"].get<std::int64_t>() - points[0]["t"].get<std::int64_t>();
            EXPECT_EQ(usual_step(points), c.interval);
            EXPECT_GE(span, c.min_span);
            EXPECT_LE(span, c.max_span);
        }
    }
}

TEST(MarketChart, OneDayCoversTheWholeSessionOnceItHasClosed) {
    MarketTestServer server(kSaturdayNoon);
    const auto points = server.get("/api/quote/AAPL/chart?range=1d").body["points"];
    // 390 minutes hold 78 steps of five minutes, and counting both ends gives 79 points.
    ASSERT_EQ(points.size(), 79u); // 9:30 to 16:00 every five minutes
    EXPECT_EQ(points.back()["t"].get<std::int64_t>() - points[0]["t"].get<std::int64_t>(),
              390 * kMinute);
    EXPECT_EQ(points.back()["c"],
              server.get("/api/quote/AAPL").body["quote"]["regularMarketPrice"]);
}

TEST(MarketChart, MaxIsMonthlyBackToTheListing) {
    MarketTestServer server;
    struct Case {
        const char* symbol;
        std::int64_t listed; // UTC midnight of the first session
    };
    const Case cases[] = {{"AAPL", 345427200}, {"BTC-USD", 1410912000}, {"XLC", 1529366400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const auto points =
            server.get(std::string("/api/quote/") + c.symbol + "/chart?range=max").body["points"];
        ASSERT_FALSE(points.empty());
        const auto first = points[0]["t"].get<std::int64_t>();
        // The first point may lie up to two days after midnight of the listing day, which leaves
        // room for the hour the session opens.
        EXPECT_GE(first, c.listed);
        EXPECT_LT(first, c.listed + 2 * kDay);
        const auto step = usual_step(points);
        // Calendar months last 28 to 31 days, so a usual step outside that range is not monthly.
        EXPECT_GE(step, 28 * kDay);
        EXPECT_LE(step, 31 * kDay);
        for (const auto& p : points)
            EXPECT_GT(p["c"].get<double>(), 0);
    }
}

// Correlation of the daily changes of two 1y charts.
double daily_correlation(MarketTestServer& server, const std::string& a, const std::string& b) {
    // Changes are logarithms of the ratio of neighbouring closes: from 100 to 110 is about 0.095.
    // This needs closes above 0, and gives one change fewer than there are points.
    auto changes = [&](const std::string& symbol) {
        const auto points = server.get("/api/quote/" + symbol + "/chart?range=1y").body["points"];
        std::vector<double> out;
        for (std::size_t i = 1; i < points.size(); ++i)
            out.push_back(
                std::log(points[i]["c"].get<double>() / points[i - 1]["c"].get<double>()));
        return out;
    };
    const auto x = changes(a);
    const auto y = changes(b);
    // An EXPECT is used because ASSERT macros cannot return from a function with a result. The
    // changes are paired by position, so charts of different length would compare different days;
    // n keeps the indexes in range even then.
    EXPECT_EQ(x.size(), y.size());
    const std::size_t n = std::min(x.size(), y.size());
    double mx = 0, my = 0;
    const auto count = static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i] / count;
        my += y[i] / count;
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // The sums are left undivided because the count cancels out. If one series never changes, this
    // is 0 / 0, and the resulting NaN fails every comparison made by the caller.
    return sxy / std::sqrt(sxx * syy);
}

TEST(MarketChart, StocksAndIndicesMoveTogether) {
    MarketTestServer server;
    // The fund is held to a tighter bond with the index than a single stock. Volatility must move
    // against the index, and the currency pair must stay near 0 in either direction, hence the
    // absolute value.
    EXPECT_GT(daily_correlation(server, "%5EGSPC", "SPY"), 0.6);
    EXPECT_GT(daily_correlation(server, "%5EGSPC", "AAPL"), 0.25);
    EXPECT_LT(daily_correlation(server, "%5EGSPC", "%5EVIX"), -0.4);
    EXPECT_LT(std::abs(daily_correlation(server, "%5EGSPC", "EURUSD%3DX")), 0.25);
}

TEST(MarketChart, RejectsAnUnknownRange) {
    MarketTestServer server;
    // Names are case-sensitive, and an empty range is an error and not the default. With max%00, a
    // comparison that stopped at the NUL byte would wrongly see max.
    for (const char* range : {"2d", "1D", "", "max%00", "1y;DROP"}) {
        SCOPED_TRACE(range);
        const auto reply = server.get_raw(std::string("/api/quote/AAPL/chart?range=") + range);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body["error"], "Invalid range");
    }
}

} // namespace
} // namespace orvane::service::testing
