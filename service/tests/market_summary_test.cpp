// The demo market's fundamentals: the five modules, their units and their agreement with the
// quote.
#include "market_test_server.h"

#include <gtest/gtest.h>

namespace orvane::service::testing {
namespace {

TEST(MarketSummary, CompaniesHaveAllFiveModulesInTheirUnits) {
    MarketTestServer server;
    for (const char* symbol : {"AAPL", "JPM", "BRK-B", "INTC"}) {
        SCOPED_TRACE(symbol);
        const auto reply = server.get(std::string("/api/quote/") + symbol + "/summary");
        ASSERT_EQ(reply.status, 200);
        const auto& s = reply.body["summary"];
        const auto quote = server.get(std::string("/api/quote/") + symbol).body["quote"];
        for (const char* module : {"financialData", "assetProfile", "summaryDetail",
                                   "defaultKeyStatistics", "recommendationTrend"})
            EXPECT_TRUE(s[module].is_object()) << module;

        const auto& fd = s["financialData"];
        const auto& ks = s["defaultKeyStatistics"];
        const auto& sd = s["summaryDetail"];
        EXPECT_EQ(sd["marketCap"], quote["marketCap"]);
        EXPECT_LE(fd["targetLowPrice"].get<double>(), fd["targetMeanPrice"].get<double>());
        EXPECT_GE(fd["targetHighPrice"].get<double>(), fd["targetMeanPrice"].get<double>());
        EXPECT_GE(fd["recommendationMean"].get<double>(), 1);
        EXPECT_LE(fd["recommendationMean"].get<double>(), 5);
        // Fractions, not percents.
        for (const char* name : {"grossMargins", "operatingMargins", "profitMargins"})
            EXPECT_LT(std::abs(fd[name].get<double>()), 1) << name;
        for (const char* name :
             {"heldPercentInsiders", "heldPercentInstitutions", "shortPercentOfFloat"}) {
            EXPECT_GT(ks[name].get<double>(), 0) << name;
            EXPECT_LT(ks[name].get<double>(), 1) << name;
        }
        EXPECT_LE(ks["floatShares"].get<double>(), ks["sharesOutstanding"].get<double>());

        const auto& trend = s["recommendationTrend"]["trend"][0];
        int analysts = 0;
        for (const char* rating : {"strongBuy", "buy", "hold", "sell", "strongSell"})
            analysts += trend[rating].get<int>();
        EXPECT_EQ(analysts, fd["numberOfAnalystOpinions"].get<int>());

        const auto& profile = s["assetProfile"];
        EXPECT_FALSE(profile["longBusinessSummary"].get<std::string>().empty());
        EXPECT_TRUE(profile["website"].get<std::string>().starts_with("https://"));
        EXPECT_GT(profile["fullTimeEmployees"].get<double>(), 0);
    }
}

TEST(MarketSummary, DividendFiguresUseTheirOwnUnits) {
    MarketTestServer server;
    const auto s = server.get("/api/quote/KO/summary").body["summary"];
    const auto& sd = s["summaryDetail"];
    const double yield = sd["dividendYield"];
    EXPECT_GT(yield, 0.005); // a fraction: about 0.03 for three percent
    EXPECT_LT(yield, 0.1);
    // The five-year average comes in percent.
    EXPECT_GT(sd["fiveYearAvgDividendYield"].get<double>(), yield * 100 * 0.7);
    EXPECT_LT(sd["fiveYearAvgDividendYield"].get<double>(), yield * 100 * 1.3);
    const auto ex_dividend = sd["exDividendDate"].get<std::int64_t>();
    EXPECT_LE(ex_dividend, server.now());
    EXPECT_GT(ex_dividend, server.now() - 95 * 86400);
    EXPECT_NEAR(sd["payoutRatio"].get<double>(),
                sd["dividendRate"].get<double>() /
                    s["defaultKeyStatistics"]["trailingEps"].get<double>(),
                1e-3);
}

TEST(MarketSummary, FundsAndIndicesHaveNoCompanyFigures) {
    MarketTestServer server;
    for (const char* symbol : {"SPY", "%5EGSPC", "EURUSD%3DX", "BTC-USD"}) {
        SCOPED_TRACE(symbol);
        const auto s = server.get(std::string("/api/quote/") + symbol + "/summary").body["summary"];
        EXPECT_FALSE(s.contains("financialData"));
        EXPECT_FALSE(s.contains("recommendationTrend"));
        EXPECT_FALSE(s["assetProfile"]["longBusinessSummary"].get<std::string>().empty());
        EXPECT_GT(s["summaryDetail"]["fiftyDayAverage"].get<double>(), 0);
    }
}

} // namespace
} // namespace orvane::service::testing
