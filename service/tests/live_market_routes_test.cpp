// orvane-service --market live against the fixture upstream: every read route the interface
// uses, member by member and unit by unit, and the failures it answers.
#include "live_fixture_upstream.h"
#include "market_test_server.h"
#include "service_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace orvane::service::testing {
namespace {

using nlohmann::json;

// One service and one upstream serve all tests of this suite, so whatever the service keeps and
// the upstream counts carries over from test to test. Tests here therefore compare request counts
// with an earlier reading rather than with zero, and undo any misbehaviour they switch on.
class LiveRoutesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The upstream has to exist first, because its service_args() name the hosts that the
        // service is started with.
        s_upstream = new FixtureUpstream();
        s_dir = new TempDir();
        s_service = new ServiceProcess(s_dir->path() / "data", s_upstream->service_args());
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the service goes first, while the upstream it talks to and
        // the directory holding its data still exist.
        delete s_service;
        delete s_dir;
        delete s_upstream;
    }
    // Opens a new client for each call and hands back the parsed reply. The path goes out as
    // given, so callers write it percent-encoded already, as in "stock%20market".
    static Reply get(const std::string& path) {
        auto client = s_service->client();
        return get_json(client, path);
    }

    // GoogleTest builds a new fixture object for each test, so state shared by the suite must be
    // static. The pointers are null until SetUpTestSuite has run.
    static inline FixtureUpstream* s_upstream = nullptr;
    static inline TempDir* s_dir = nullptr;
    static inline ServiceProcess* s_service = nullptr;
};

// Each read against a fresh upstream and service, once with plain numbers and once with the
// provider's {raw, fmt} pairs: the answers must not differ.
class LiveRoutesInForm : public ::testing::TestWithParam<NumberForm> {};

// Walks a table of single expectations, asking the service again for each row. The number form is
// set before the service starts, so no answer in the other form can reach it.
TEST_P(LiveRoutesInForm, EveryReadCarriesTheUpstreamValuesInTheServicesUnits) {
    FixtureUpstream upstream;
    upstream.number_form(GetParam());
    TempDir dir;
    ServiceProcess service(dir.path() / "data", upstream.service_args());
    // One expectation: the path to read, a JSON pointer into the answer, and the value there. A
    // JSON null differs from nullopt: with nullptr the member must be present and null, as for the
    // NULLPX price, while nullopt demands that it is missing.
    struct Row {
        const char* path;
        const char* pointer;
        std::optional<json> expected; // nullopt: the member is absent
    };
    // Numbers are compared exactly, without tolerance, but an integer equals a float of the same
    // value. Where a whole object is expected, an extra member fails the row as a missing one
    // does. An absent index pins the length of a list: "/points/0" present and "/points/1" absent
    // mean exactly one point. The batch rows show that unknown symbols are dropped while the rest
    // keep the order and spelling of the request: MSFT,UNKNOWN1,aapl gives MSFT, then aapl.
    const std::vector<Row> rows{
        {"/api/quote/AAPL", "/quote/symbol", "AAPL"},
        {"/api/quote/AAPL", "/quote/shortName", "Apple Inc."},
        {"/api/quote/AAPL", "/quote/longName", "Apple Inc."},
        {"/api/quote/AAPL", "/quote/regularMarketPrice", kApplePrice},
        {"/api/quote/AAPL", "/quote/regularMarketChange", 2.1200104},
        {"/api/quote/AAPL", "/quote/regularMarketChangePercent", 1.4336989}, // percent stays
        {"/api/quote/AAPL", "/quote/currency", "USD"},
        {"/api/quote/AAPL", "/quote/exchange", "NMS"},
        {"/api/quote/AAPL", "/quote/quoteType", "EQUITY"},
        {"/api/quote/AAPL", "/quote/marketState", "CLOSED"},
        {"/api/quote/AAPL", "/quote/regularMarketTime", kAppleQuoteTime},
        {"/api/quote/AAPL", "/quote/regularMarketOpen", 148.43},
        {"/api/quote/AAPL", "/quote/regularMarketPreviousClose", 147.87},
        {"/api/quote/AAPL", "/quote/regularMarketDayLow", 147.48},
        {"/api/quote/AAPL", "/quote/regularMarketDayHigh", 150.395},
        {"/api/quote/AAPL", "/quote/fiftyTwoWeekLow", 112.59},
        {"/api/quote/AAPL", "/quote/fiftyTwoWeekHigh", 157.26},
        {"/api/quote/AAPL", "/quote/regularMarketVolume", 63635596},
        {"/api/quote/AAPL", "/quote/averageDailyVolume3Month", 75654620},
        {"/api/quote/AAPL", "/quote/marketCap", 2460796059648.0},
        {"/api/quote/AAPL", "/quote/trailingPE", 26.736185},
        {"/api/quote/AAPL", "/quote/forwardPE", 24.388618},
        {"/api/quote/AAPL", "/quote/dividendYield", 0.005748293}, // the trailing one: no other
        {"/api/quote/aapl", "/quote/symbol", "aapl"},             // as asked
        {"/api/quote/KO", "/quote/dividendYield", 0.0041},        // the percent as a fraction
        {"/api/quote/MSFT", "/quote/marketState", "CLOSED"},      // from POSTPOST
        {"/api/quote/MSFT", "/quote/regularMarketTime", kAppleQuoteTime}, // from milliseconds
        {"/api/quote/MSFT", "/quote/dividendYield", 0.0072},
        {"/api/quote/MSFT", "/quote/longName", std::nullopt},
        {"/api/quote/MSFT", "/quote/marketCap", std::nullopt},
        {"/api/quote/NULLPX", "/quote/regularMarketPrice", nullptr},
        {"/api/quote/NULLPX", "/quote/regularMarketDayLow", nullptr},
        {"/api/quote/batch?symbols=MSFT,UNKNOWN1,aapl", "/quotes/0/symbol", "MSFT"},
        {"/api/quote/batch?symbols=MSFT,UNKNOWN1,aapl", "/quotes/1/symbol", "aapl"},
        {"/api/quote/batch?symbols=MSFT,UNKNOWN1,aapl", "/quotes/2", std::nullopt},
        {"/api/quote/batch?symbols=DEAD,MSFT", "/quotes/0/symbol", "MSFT"},
        {"/api/quote/AAPL/chart?range=1d", "/points/0",
         json{{"t", 1577975400}, {"c", 75.0875015258789}, {"v", 135480400}}},
        {"/api/quote/AAPL/chart?range=1d", "/points/1", std::nullopt},
        {"/api/quote/AAPL/chart?range=5d", "/points/0",
         json{{"t", 1619530200}, {"c", 134.38999938964844}}},
        {"/api/quote/AAPL/chart?range=5d", "/points/4",
         json{{"t", 1620048600}, {"c", 132.5399932861328}}},
        {"/api/quote/AAPL/chart?range=1mo", "/points", json::array()},
        {"/api/quote/GAPS/chart?range=1d", "/points/0",
         json{{"t", 1797433200}, {"c", 188.1}, {"v", 1}}},
        {"/api/quote/GAPS/chart?range=1d", "/points/1",
         json{{"t", 1797433800}, {"c", 188.9}, {"v", 3}}},
        {"/api/quote/GAPS/chart?range=1d", "/points/2",
         json{{"t", 1797434100}, {"c", 189.5}, {"v", 5}}},
        {"/api/quote/GAPS/chart?range=1d", "/points/3", std::nullopt}, // not t -1
        {"/api/quote/AAPL/summary", "/summary/financialData/currentPrice", 131.96},
        {"/api/quote/AAPL/summary", "/summary/financialData/grossMargins", 0.38779998},
        {"/api/quote/AAPL/summary", "/summary/financialData/numberOfAnalystOpinions", 38},
        {"/api/quote/AAPL/summary", "/summary/financialData/recommendationKey", "buy"},
        {"/api/quote/AAPL/summary", "/summary/financialData/maxAge", std::nullopt},
        {"/api/quote/AAPL/summary", "/summary/assetProfile/sector", "Technology"},
        {"/api/quote/AAPL/summary", "/summary/assetProfile/fullTimeEmployees", 147000},
        {"/api/quote/AAPL/summary", "/summary/assetProfile/companyOfficers", std::nullopt},
        {"/api/quote/AAPL/summary", "/summary/summaryDetail/dividendYield", 0.0064999997},
        {"/api/quote/AAPL/summary", "/summary/summaryDetail/fiveYearAvgDividendYield", 1.39},
        {"/api/quote/AAPL/summary", "/summary/summaryDetail/exDividendDate", 1612483200},
        {"/api/quote/AAPL/summary", "/summary/summaryDetail/fromCurrency", std::nullopt},
        {"/api/quote/AAPL/summary", "/summary/defaultKeyStatistics", std::nullopt},
        {"/api/quote/AAPL/summary", "/summary/recommendationTrend/trend/0",
         json{{"period", "0m"},
              {"strongBuy", 11},
              {"buy", 21},
              {"hold", 6},
              {"sell", 0},
              {"strongSell", 0}}},
        {"/api/search?q=apple", "/results/0",
         json{{"symbol", "AAPL"},
              {"shortname", "Apple Inc."},
              {"longname", "Apple Inc."},
              {"quoteType", "EQUITY"},
              {"exchange", "NMS"}}},
        // An option has no long name: the member is left out rather than "".
        {"/api/search?q=apple", "/results/2",
         json{{"symbol", "AAPL210813C00147000"},
              {"shortname", "AAPL Aug 2021 147.000 call"},
              {"quoteType", "OPTION"},
              {"exchange", "OPR"}}},
        {"/api/search?q=apple", "/results/6", std::nullopt}, // the topic has no symbol
        {"/api/search?q=nothing", "/results", json::array()},
        {"/api/movers?type=day_gainers&count=5", "/items/0",
         json{{"symbol", "day0"},
              {"shortName", "Mover 0"},
              {"regularMarketPrice", 20.0},
              {"regularMarketChangePercent", 12.5},
              {"regularMarketVolume", 1000000.0}}},
        {"/api/movers?type=day_gainers&count=5", "/items/3/shortName", std::nullopt},
        {"/api/movers?type=day_gainers&count=5", "/items/5", std::nullopt},
        {"/api/movers?type=day_losers&count=3", "/items/0/regularMarketChangePercent", -12.5},
        {"/api/movers?type=most_actives&count=3", "/items/2/symbol", "mos2"},
        {"/api/news?q=AAPL&limit=3", "/items/0/uuid", "u-wire"},
        {"/api/news?q=AAPL&limit=3", "/items/0",
         json{{"uuid", "u-wire"},
              {"title", "Apple beats estimates"},
              {"publisher", "Fixture Wire"},
              {"providerPublishTime", 1797433000},
              {"link", upstream.page_url("wire-story")},
              {"relatedTickers", {"AAPL"}}}},
        {"/api/news?q=AAPL&limit=3", "/items/1/providerPublishTime", 1797431000}, // from ms
        {"/api/news?q=AAPL&limit=3", "/items/2/uuid", "u-paywall"},
        {"/api/news?q=AAPL&limit=3", "/items/3", std::nullopt},
        {"/api/news?q=AAPL&limit=20", "/items/5",
         json{{"uuid", "e75104b4-1563-49fe-9085-b58b970574ab"},
              {"title", "Samsung and Google take aim at the Apple Watch with the Galaxy Watch4 "
                        "and Watch4 Classic"},
              {"publisher", "Yahoo Finance"},
              {"providerPublishTime", 1628690446},
              {"link", "https://finance.yahoo.com/news/"
                       "samsung-galaxy-watch4-watch4-classic-versus-apple-watch-140046960.html"},
              {"relatedTickers", json::array()}}},
    };
    auto client = service.client();
    for (const auto& row : rows) {
        // All rows fail on the same few source lines, so the trace is what tells which row it was.
        SCOPED_TRACE(std::string(row.path) + " " + row.pointer);
        const auto reply = get_json(client, row.path);
        // A fatal check: an error body has none of the members looked up below, so the test stops
        // here and prints the body instead.
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        const json::json_pointer pointer(row.pointer);
        if (!row.expected) {
            // contains() answers false for an index past the end of an array as well as for a
            // missing key, so the same check serves both kinds of row.
            EXPECT_FALSE(reply.body.contains(pointer)) << reply.body.dump();
            continue;
        }
        // Must come before the lookup: the reply is const, and operator[] on a const value
        // requires that the member exists.
        ASSERT_TRUE(reply.body.contains(pointer)) << reply.body.dump();
        EXPECT_EQ(reply.body[pointer], *row.expected);
    }
}

// Runs the whole table twice, once for each form, against the same expected values. That is how
// the two forms are shown to give equal answers.
INSTANTIATE_TEST_SUITE_P(BothNumberForms, LiveRoutesInForm,
                         ::testing::Values(NumberForm::plain, NumberForm::raw_fmt));

TEST_F(LiveRoutesTest, UnknownSymbolsAndArticlesAre404) {
    // DEAD is the symbol that the batch route leaves out of its list; asked for alone, it has to
    // be a 404. The checks in the loop are not fatal, so one wrong path does not hide the others.
    for (const char* path :
         {"/api/quote/UNKNOWN2", "/api/quote/UNKNOWN2/chart?range=5d",
          "/api/quote/UNKNOWN2/summary", "/api/quote/DEAD", "/api/news/article/never-listed"}) {
        SCOPED_TRACE(path);
        const auto reply = get(path);
        EXPECT_EQ(reply.status, 404);
        EXPECT_TRUE(reply.body["error"].is_string());
    }
}

TEST_F(LiveRoutesTest, ArticlesOfListedNewsAreReadFromThePublishersPage) {
    // The listing comes first because an article is looked up by the id of a listed news item; an
    // id that was never listed is answered with 404.
    ASSERT_EQ(get("/api/news?q=stock%20market&limit=10").status, 200);
    const auto wire = get("/api/news/article/u-wire");
    ASSERT_EQ(wire.status, 200);
    EXPECT_EQ(wire.body["item"]["title"], "Apple beats estimates");
    EXPECT_EQ(wire.body["article"]["ok"], true);
    const std::string html = wire.body["article"]["contentHtml"];
    EXPECT_NE(html.find("<p>Apple reported quarterly revenue"), std::string::npos);
    EXPECT_EQ(html.find("ADVERTISEMENT"), std::string::npos);
    EXPECT_GT(wire.body["article"]["length"].get<int>(), 280);

    // A page that cannot be turned into an article is still a 200: the failure is told inside
    // "article". "no_content" and "fetch" are separate reasons, so the test pins which page gives
    // which.
    const std::vector<std::pair<std::string, std::string>> failures{
        {"u-paywall", "no_content"}, {"u-index", "no_content"}, {"u-broken", "fetch"}};
    for (const auto& [uuid, reason] : failures) {
        SCOPED_TRACE(uuid);
        const auto reply = get("/api/news/article/" + uuid);
        ASSERT_EQ(reply.status, 200);
        // Comparing the whole object also proves that no contentHtml or length comes with a
        // failure. The outer parentheses keep the commas inside the braces from splitting the
        // macro's arguments.
        EXPECT_EQ(reply.body["article"], json({{"ok", false}, {"reason", reason}}));
    }
    // Read once: the page is not fetched again for the next reader.
    const int fetched = s_upstream->requests("/pages/wire-story");
    ASSERT_EQ(get("/api/news/article/u-wire").status, 200);
    EXPECT_EQ(s_upstream->requests("/pages/wire-story"), fetched);
}

// The threads only count their successes, and the main thread checks the totals once all have been
// joined.
TEST_F(LiveRoutesTest, FiftyConcurrentClientsForTheDashboardBatchMakeOneUpstreamRequest) {
    std::string list;
    // Each symbol is encoded by itself and the commas between them stay plain, so they still
    // separate the list.
    for (const auto& symbol : dashboard_symbols())
        list += (list.empty() ? "" : ",") + percent_encode(symbol);
    // A baseline, since earlier tests of the suite may have asked for quotes already.
    const int before = s_upstream->requests("/v7/finance/quote");
    // The pause keeps the first upstream request open while the other clients arrive. Without it a
    // quick answer could be ready before they ask, and requests made at the same moment would go
    // untested.
    s_upstream->delay("/v7/finance/quote", 300);
    // A starting gate: the threads spin on it until all fifty have been created, so that they ask
    // as close together as possible.
    std::atomic<bool> go = false;
    std::atomic<int> complete = 0;
    std::vector<std::thread> clients;
    for (int i = 0; i < 50; ++i)
        clients.emplace_back([&] {
            // Each thread has its own client, made before the wait so that its setup does not
            // spread out the requests.
            auto client = s_service->client();
            while (!go)
                std::this_thread::yield();
            auto reply = get_json(client, "/api/quote/batch?symbols=" + list);
            // The size is looked at only after a 200, and a batch with any symbol missing does not
            // count as complete.
            if (reply.status == 200 && reply.body["quotes"].size() == dashboard_symbols().size())
                ++complete;
        });
    go = true;
    // Joining comes before behave(), so the pause holds for all requests, and before the locals
    // that the threads use by reference go away.
    for (auto& client : clients)
        client.join();
    // The upstream is shared, so a pause left on would slow later tests. It is lifted before the
    // checks.
    s_upstream->behave();
    EXPECT_EQ(complete, 50);
    EXPECT_EQ(s_upstream->requests("/v7/finance/quote"), before + 1);
}

// Numbers are written in their shortest exact form: no "7.0", no binary noise from converting
// a percent (0.41 % is 0.0041, not 0.0040999999999999995).
TEST_F(LiveRoutesTest, NumbersAreWrittenInTheirShortestForm) {
    // The text is searched for in the raw body, because parsed numbers would hide the difference:
    // 7 and 7.0 compare equal.
    struct Row {
        const char* path;
        const char* text;
    };
    // The comma after a whole number is part of the check: "7," is not found in "7.0,", whereas a
    // bare "7" would be.
    const std::vector<Row> rows{
        {"/api/quote/KO", "\"dividendYield\":0.0041"},
        {"/api/quote/KO", "\"regularMarketPrice\":7,"},
        {"/api/quote/AAPL/summary", "\"targetHighPrice\":175,"},
        {"/api/quote/AAPL/chart?range=1d", "\"c\":75.0875015258789"},
        {"/api/movers?type=day_gainers&count=2", "\"regularMarketPrice\":20,"},
    };
    auto client = s_service->client();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const auto answer = client.Get(row.path);
        // The result is false when no HTTP answer arrived at all, and it may be dereferenced only
        // after this check.
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->body.find(row.text), std::string::npos) << answer->body;
    }
}

// Has an upstream and service of its own, because the failures leave the service backing off,
// which would spoil the tests that share one.
TEST(LiveRoutesFailure, AFailingUpstreamIsAnErrorStatusWithItsReason) {
    FixtureUpstream upstream;
    TempDir dir;
    ServiceProcess service(dir.path() / "data", upstream.service_args());
    auto client = service.client();
    // Matching is by prefix, so this one call covers paths such as /v7/finance/quote.
    upstream.fail("/v", 503);
    for (const char* path :
         {"/api/quote/AAPL", "/api/quote/batch?symbols=AAPL,MSFT", "/api/quote/AAPL/chart?range=1y",
          "/api/quote/AAPL/summary", "/api/search?q=apple", "/api/movers?type=day_losers&count=5",
          "/api/news?q=AAPL&limit=5"}) {
        SCOPED_TRACE(path);
        const auto reply = get_json(client, path);
        // The upstream's 503 is not passed through: the service answers 502, with the cause in the
        // error text.
        EXPECT_EQ(reply.status, 502);
        // A missing "error" becomes an empty string, which then fails the prefix check with a
        // readable message.
        const std::string error = reply.body.value("error", "");
        EXPECT_TRUE(error.starts_with("Market data is unavailable: ")) << error;
    }
    // Read after the loop, since those failures are what put the service into this state. The
    // status route itself still answers 200 while market data is unavailable.
    const auto status = get_json(client, "/api/status");
    ASSERT_EQ(status.status, 200);
    EXPECT_EQ(status.body["market"], "live");
    EXPECT_EQ(status.body["state"], "backing-off");
    EXPECT_TRUE(status.body["reason"].get<std::string>().starts_with("the provider asked"));
}

// The fixture's publishers are on loopback: without the setting nothing of theirs is read.
TEST(LiveRoutesArticles, PrivatePublishersNeedTheSetting) {
    FixtureUpstream upstream;
    TempDir dir;
    // Passing false leaves out --allow-private-article-hosts; the upstream bases are still given,
    // so the news list can be read as usual.
    ServiceProcess service(dir.path() / "data", upstream.service_args(false));
    auto client = service.client();
    ASSERT_EQ(get_json(client, "/api/news?q=stock%20market&limit=10").status, 200);
    const auto reply = get_json(client, "/api/news/article/u-wire");
    ASSERT_EQ(reply.status, 200);
    // The reason is "refused", not the "fetch" that a broken page gives, and the item with its
    // link is still returned.
    EXPECT_EQ(reply.body["article"], json({{"ok", false}, {"reason", "refused"}}));
    EXPECT_EQ(reply.body["item"]["link"], upstream.page_url("wire-story")); // "Open original"
    // Zero can be checked directly because this upstream is new. It shows that the page was never
    // requested, not merely that its content was withheld.
    EXPECT_EQ(upstream.requests("/pages/wire-story"), 0);
}

} // namespace
} // namespace orvane::service::testing
