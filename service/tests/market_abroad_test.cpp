// The demo market's listings outside the US and the currency pairs a portfolio converts with:
// their currencies and hours, inverse pairs that agree with the pairs they invert, chart
// volumes where volume means something, and the market's status.
#include "market_test_server.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::service::testing {
namespace {

// 2026-12-16 09:15 UTC: Frankfurt and London trade, Tokyo has closed, New York is shut.
constexpr std::int64_t kWednesdayEuropeMorning = 1797412500;

TEST(MarketAbroad, ListingsKeepTheirCurrenciesAndTradeOnTheirOwnHours) {
    // At 09:15 UTC in December it is 10:15 in Frankfurt, 18:15 in Tokyo and 04:15 in New York,
    // which is why AAPL is expected in PRE and not CLOSED.
    MarketTestServer server(kWednesdayEuropeMorning);
    struct Row {
        const char* symbol;
        const char* currency;
        const char* exchange;
        const char* state;
    };
    const std::vector<Row> rows{
        {"SAP.DE", "EUR", "GER", "REGULAR"},
        {"7203.T", "JPY", "JPX", "CLOSED"},
        {"SHEL.L", "GBp", "LSE", "REGULAR"}, // pence, as the provider writes it
        {"AAPL", "USD", "NMS", "PRE"},
    };
    // The trace names the symbol in each failure, since the checks in the loop body are the same
    // for all rows.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.symbol);
        const auto reply = server.get(std::string("/api/quote/") + row.symbol);
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body["quote"]["currency"], row.currency);
        EXPECT_EQ(reply.body["quote"]["exchange"], row.exchange);
        EXPECT_EQ(reply.body["quote"]["marketState"], row.state);
    }
}

TEST(MarketAbroad, EveryDollarPairAnswersBothWaysAndTheTwoAgree) {
    MarketTestServer server;
    for (const std::string currency : {"EUR", "GBP", "JPY", "CHF"}) {
        SCOPED_TRACE(currency);
        // %3D is an encoded equals sign, so for EUR the two requests ask for EURUSD=X and
        // USDEUR=X. The quote's currency is the second one of the pair, the one the price is
        // counted in.
        const auto to_usd = server.get("/api/quote/" + currency + "USD%3DX");
        const auto from_usd = server.get("/api/quote/USD" + currency + "%3DX");
        ASSERT_EQ(to_usd.status, 200);
        ASSERT_EQ(from_usd.status, 200);
        EXPECT_EQ(to_usd.body["quote"]["currency"], "USD");
        EXPECT_EQ(from_usd.body["quote"]["currency"], currency);
        const double there = to_usd.body["quote"]["regularMarketPrice"];
        const double back = from_usd.body["quote"]["regularMarketPrice"];
        // Each price is rounded by itself, so the product is only close to 1: 1.0850 and 0.9217
        // give 1.00004, which is within 0.0002.
        EXPECT_NEAR(there * back, 1, 2e-4); // within the pairs' rounding
        const double up = to_usd.body["quote"]["regularMarketChangePercent"];
        const double down = from_usd.body["quote"]["regularMarketChangePercent"];
        // One rise and one fall multiply to a negative number. The small positive bound also lets
        // a pair pass that has not moved, where the product is 0.
        EXPECT_LT(up * down, 1e-9) << "a pair and its inverse move opposite ways";
        // Inverting swaps the extremes: a pair's high of 1.10 becomes its inverse's low of about
        // 0.909. If low and high were inverted without the swap, the price would fall outside its
        // own day range.
        EXPECT_LE(from_usd.body["quote"]["regularMarketDayLow"].get<double>(), back);
        EXPECT_GE(from_usd.body["quote"]["regularMarketDayHigh"].get<double>(), back);

        const auto chart = server.get("/api/quote/USD" + currency + "%3DX/chart?range=5d");
        ASSERT_EQ(chart.status, 200);
        ASSERT_FALSE(chart.body["points"].empty());
        // The chart of the inverse must end near the inverse's quote, within 0.1 percent, so the
        // chart cannot be drawn from the pair that was not inverted.
        EXPECT_NEAR(chart.body["points"].back()["c"].get<double>(), back, back * 1e-3);
    }
}

TEST(MarketAbroad, ChartPointsCarryVolumeWhereTheInstrumentHasOne) {
    MarketTestServer server;
    for (const char* range : {"1d", "5d", "1y", "5y"}) {
        SCOPED_TRACE(range);
        const auto stock = server.get(std::string("/api/quote/AAPL/chart?range=") + range);
        ASSERT_EQ(stock.status, 200);
        // A volume of 0 is accepted for a stock, but a missing one is not.
        for (const auto& point : stock.body["points"])
            ASSERT_TRUE(point.contains("v") && point["v"].get<double>() >= 0) << point;
        // A currency pair and a volatility index have no volume, so the field must be absent and
        // not 0. %5E is an encoded caret.
        for (const char* none : {"EURUSD%3DX", "%5EVIX"}) {
            const auto chart =
                server.get(std::string("/api/quote/") + none + "/chart?range=" + range);
            for (const auto& point : chart.body["points"])
                ASSERT_FALSE(point.contains("v")) << none << " " << point;
        }
    }
    // The day's points add up to the volume the quote reports so far.
    const auto quote = server.get("/api/quote/AAPL");
    const auto day = server.get("/api/quote/AAPL/chart?range=1d");
    double total = 0;
    for (const auto& point : day.body["points"])
        total += point["v"].get<double>();
    // The 5 percent margin is relative: a reported volume of 40 million allows the sum to be off
    // by 2 million.
    const double reported = quote.body["quote"]["regularMarketVolume"];
    EXPECT_NEAR(total, reported, reported * 0.05);
}

TEST(MarketAbroad, TheDemoMarketIsAlwaysLive) {
    MarketTestServer server;
    const auto reply = server.get("/api/status");
    ASSERT_EQ(reply.status, 200);
    // The whole body is compared, so an added field fails the test as well as a changed one.
    EXPECT_EQ(reply.body, nlohmann::json({{"market", "demo"}, {"state", "ok"}}));
}

} // namespace
} // namespace orvane::service::testing
