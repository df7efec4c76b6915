// The demo market's symbol search and movers lists.
#include "market_test_server.h"

#include <gtest/gtest.h>

namespace orvane::service::testing {
namespace {

std::vector<std::string> symbols_of(const nlohmann::json& list) {
    std::vector<std::string> out;
    for (const auto& entry : list)
        out.push_back(entry["symbol"]);
    return out;
}

TEST(MarketSearch, SymbolPrefixFirstThenNameWords) {
    MarketTestServer server;
    struct Case {
        std::string query; // as the interface encodes it
        std::vector<std::string> first;
    };
    const std::vector<Case> cases{
        {"aapl", {"AAPL"}},
        {"%20%20msft%20", {"MSFT"}},      // surrounding spaces are ignored
        {"V", {"V", "VZ", "VOO", "VTI"}}, // exact symbol, then shorter prefixes first
        {"bank", {"BAC"}},                // a word of the name
        {"%5EGS", {"^GSPC"}},
        {"CL%3D", {"CL=F"}},
        {"micro", {"MSFT", "AMD", "MU"}}, // by name, in table order
        {"gold%20sh", {"GLD"}},           // several words of one name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto reply = server.get_raw("/api/search?q=" + c.query);
        ASSERT_EQ(reply.status, 200);
        auto found = symbols_of(reply.body["results"]);
        ASSERT_GE(found.size(), c.first.size());
        found.resize(c.first.size());
        EXPECT_EQ(found, c.first);
    }
    const auto hit = server.get("/api/search?q=AAPL").body["results"][0];
    EXPECT_EQ(hit, (nlohmann::json{{"symbol", "AAPL"},
                                   {"shortname", "Apple Inc."},
                                   {"longname", "Apple Inc."},
                                   {"quoteType", "EQUITY"},
                                   {"exchange", "NMS"}}));
}

TEST(MarketSearch, EmptyOddOrHostileTextFindsNothing) {
    MarketTestServer server;
    const std::vector<std::string> queries{"",        "%20%20%20",          "%FF%FE%80",
                                           "zzzzqqq", "%27%20OR%201%3D1--", std::string(500, 'a')};
    for (const auto& query : queries) {
        SCOPED_TRACE(query);
        const auto reply = server.get_raw("/api/search?q=" + query);
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body["results"], nlohmann::json::array());
    }
    EXPECT_LE(server.get("/api/search?q=a").body["results"].size(), 10u);
}

TEST(MarketMovers, ListsAreOrderedAndBounded) {
    MarketTestServer server;
    const auto gainers = server.get("/api/movers?type=day_gainers&count=10").body["items"];
    const auto losers = server.get("/api/movers?type=day_losers&count=10").body["items"];
    const auto actives = server.get("/api/movers?type=most_actives&count=10").body["items"];
    ASSERT_EQ(gainers.size(), 10u);
    ASSERT_EQ(losers.size(), 10u);
    ASSERT_EQ(actives.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_GT(gainers[i]["regularMarketChangePercent"].get<double>(), 0);
        EXPECT_LT(losers[i]["regularMarketChangePercent"].get<double>(), 0);
        if (i == 0)
            continue;
        EXPECT_GE(gainers[i - 1]["regularMarketChangePercent"],
                  gainers[i]["regularMarketChangePercent"]);
        EXPECT_LE(losers[i - 1]["regularMarketChangePercent"],
                  losers[i]["regularMarketChangePercent"]);
        EXPECT_GE(actives[i - 1]["regularMarketVolume"], actives[i]["regularMarketVolume"]);
    }
    // A mover is the same figure as the quote of its symbol.
    const auto quote =
        server.get("/api/quote/" + gainers[0]["symbol"].get<std::string>()).body["quote"];
    EXPECT_EQ(gainers[0]["regularMarketPrice"], quote["regularMarketPrice"]);
    EXPECT_EQ(gainers[0]["regularMarketChangePercent"], quote["regularMarketChangePercent"]);
    EXPECT_EQ(gainers[0]["shortName"], quote["shortName"]);

    EXPECT_EQ(server.get("/api/movers?type=most_actives&count=3").body["items"].size(), 3u);
    EXPECT_EQ(server.get("/api/movers").body["items"], gainers); // the defaults
}

TEST(MarketMovers, AreTheUsMarketsInDollars) {
    MarketTestServer server;
    for (const char* type : {"day_gainers", "day_losers", "most_actives"}) {
        for (const auto& mover :
             server.get(std::string("/api/movers?type=") + type + "&count=50").body["items"]) {
            const auto symbol = mover["symbol"].get<std::string>();
            EXPECT_EQ(server.get("/api/quote/" + symbol).body["quote"]["currency"], "USD")
                << symbol;
        }
    }
}

TEST(MarketMovers, RejectsBadTypeAndCount) {
    MarketTestServer server;
    const std::pair<const char*, const char*> cases[] = {
        {"/api/movers?type=day_winners", "Invalid movers type"},
        {"/api/movers?type=day_gainers&count=0", "Invalid count"},
        {"/api/movers?type=day_gainers&count=-1", "Invalid count"},
        {"/api/movers?type=day_gainers&count=10x", "Invalid count"},
        {"/api/movers?type=day_gainers&count=99999999999", "Invalid count"},
        {"/api/movers?type=day_gainers&count=101", "Invalid count"},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path);
        const auto reply = server.get(path);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body["error"], error);
    }
}

} // namespace
} // namespace orvane::service::testing
