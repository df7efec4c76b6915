// The batch of day charts that lists draw their small lines from.
#include "market/spark.h"
#include "market_test_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::service::testing {
namespace {

std::vector<market::ChartPoint> series(std::int64_t count) {
    std::vector<market::ChartPoint> points;
    for (std::int64_t t = 0; t < count; ++t)
        points.push_back({t, static_cast<double>(t) * 10, std::nullopt});
    return points;
}

std::vector<std::int64_t> times(const std::vector<market::ChartPoint>& points) {
    std::vector<std::int64_t> out;
    for (const auto& p : points)
        out.push_back(p.t);
    return out;
}

TEST(SparkThinning, KeepsFirstAndLastAndSpreadsTheRest) {
    struct Case {
        std::int64_t count;
        std::size_t max;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {0, 80, {}},
        {3, 80, {0, 1, 2}},
        {5, 5, {0, 1, 2, 3, 4}},
        {6, 5, {0, 1, 3, 4, 5}},
        {11, 3, {0, 5, 10}},
        {10, 2, {0, 9}},
        {10, 1, {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " into " + std::to_string(c.max));
        EXPECT_EQ(times(market::thin_points(series(c.count), c.max)), c.expected);
    }
}

TEST(SparkThinning, NeverRepeatsAPointWhenThinningHard) {
    for (std::int64_t count : {81, 100, 288, 1000}) {
        const auto thinned = times(market::thin_points(series(count), 80));
        ASSERT_EQ(thinned.size(), 80u);
        EXPECT_EQ(thinned.front(), 0);
        EXPECT_EQ(thinned.back(), count - 1);
        for (std::size_t i = 1; i < thinned.size(); ++i)
            ASSERT_LT(thinned[i - 1], thinned[i]);
    }
}

TEST(SparkRoute, AnswersEveryKnownSymbolWithItsPreviousCloseAndThinnedDay) {
    MarketTestServer server(kWednesdayNyOpen);
    const auto reply = server.get("/api/spark?symbols=AAPL,BTC-USD,NOPE1,%5EGSPC&range=1d");
    ASSERT_EQ(reply.status, 200);
    const auto& spark = reply.body["spark"];
    std::vector<std::string> keys;
    for (const auto& [key, _] : spark.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"AAPL", "BTC-USD", "^GSPC"}));
    for (const char* symbol : {"AAPL", "BTC-USD", "%5EGSPC"}) {
        SCOPED_TRACE(symbol);
        const auto quote = server.get(std::string("/api/quote/") + symbol).body["quote"];
        const auto chart =
            server.get(std::string("/api/quote/") + symbol + "/chart?range=1d").body["points"];
        const auto& entry = spark[quote["symbol"].get<std::string>()];
        EXPECT_EQ(entry["previousClose"], quote["regularMarketPreviousClose"]);
        const auto& points = entry["points"];
        ASSERT_FALSE(points.empty());
        EXPECT_LE(points.size(), 80u);
        EXPECT_EQ(points.size(), std::min<std::size_t>(chart.size(), 80));
        for (const char* member : {"t", "c"}) {
            EXPECT_EQ(points.front()[member], chart.front()[member]);
            EXPECT_EQ(points.back()[member], chart.back()[member]);
        }
        for (const auto& point : points)
            EXPECT_EQ(point.size(), 2u) << point.dump();
    }
    // A whole day of a market that never closes has more points than a line needs.
    EXPECT_EQ(spark["BTC-USD"]["points"].size(), 80u);
}

TEST(SparkRoute, RangeDefaultsToTheDay) {
    MarketTestServer server(kWednesdayNyOpen);
    EXPECT_EQ(server.get("/api/spark?symbols=AAPL").body,
              server.get("/api/spark?symbols=AAPL&range=1d").body);
}

TEST(SparkRoute, RefusesWhatItCannotAnswer) {
    MarketTestServer server(kWednesdayNyOpen);
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += (i ? ",S" : "S") + std::to_string(i);
    struct Case {
        std::string path;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"/api/spark", 400, "Missing symbols"},
        {"/api/spark?symbols=AAPL&range=5d", 400, "Invalid range"},
        {"/api/spark?symbols=AAPL&range=day", 400, "Invalid range"},
        {"/api/spark?symbols=" + hundred + ",S100", 400, "Too many symbols"},
        {"/api/spark?symbols=" + hundred, 200, ""},
        {"/api/spark?symbols=", 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 60));
        const auto reply = server.get(c.path);
        EXPECT_EQ(reply.status, c.status);
        if (!c.error.empty())
            EXPECT_EQ(reply.body["error"], c.error);
        else
            EXPECT_TRUE(reply.body["spark"].is_object());
    }
}

} // namespace
} // namespace orvane::service::testing
