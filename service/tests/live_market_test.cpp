// The live market against the fixture upstream, called directly with a clock the test sets:
// coalescing, cache times, batching, back-off, sessions and hostile answers.
#include "http/market_routes.h"
#include "http/router.h"
#include "live_fixture_upstream.h"
#include "market/live/live_market.h"
#include "market/live/news_index.h"
#include "market/market_unavailable.h"
#include "market_test_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace orvane::service::testing {
namespace {

using market::MarketUnavailable;

// Drives a live market against a scripted local upstream and judges it by what callers get back
// and by how many requests the upstream counted. Each fixture test calls start() to build a
// market, scripts the upstream's behaviour, reads, then moves the clock with advance() to cross a
// cache time or a pause. Cache ages and back-off follow that hand-set clock, while delays,
// timeouts and deadlines run in real time, so the timing tests measure with steady_clock. The
// last-but-two test exercises the news index alone, with times passed as plain arguments.
constexpr const char* kQuotePath = "/v7/finance/quote";

class LiveMarketTest : public ::testing::Test {
  protected:
    // Can be called repeatedly in one test: each call replaces the market, so cached answers,
    // session and back-off start afresh, while the upstream keeps its request counts and the clock
    // keeps its value. The adjust callback runs after the defaults and can therefore override
    // them.
    void start(const std::function<void(market::LiveSettings&)>& adjust = {}) {
        market::LiveSettings settings;
        settings.upstream_bases = {{"yahoo", upstream.api_base()},
                                   {"yahoo-cookie", upstream.cookie_base()}};
        // The lambda reads the fixture's clock at every call, so advance() takes effect in a
        // market that is already running.
        settings.clock_ms = [this] { return now_ms.load(); };
        settings.http.total_timeout_ms = 3000;
        settings.allow_private_article_hosts = true; // the publishers' pages are on loopback
        if (adjust)
            adjust(settings);
        // Copied before the settings are moved away, and after adjust has run, so tests compute
        // their steps from the cache times really in force.
        times = settings.times;
        live = market::make_live_market(std::move(settings));
    }
    void advance(std::int64_t ms) { now_ms += ms; }
    std::vector<market::Quote> quotes(const std::vector<std::string>& symbols) {
        return live->quotes(symbols);
    }
    // The symbols of the n-th quote request the upstream saw.
    std::string asked_symbols(std::size_t n) {
        // Counts from zero over every quote request since the fixture was built, failed ones
        // included. An index past the end gives a text that no expected list matches, so the
        // comparison fails instead of reading out of range.
        const auto seen = upstream.queries(kQuotePath);
        if (n >= seen.size())
            return "(none)";
        const auto& query = seen[n];
        const auto at = query.find("symbols=");
        // The 8 is the length of "symbols=". When no '&' follows, find gives npos, the count stays
        // huge and substr stops at the end of the query.
        return query.substr(at + 8, query.find('&', at) - at - 8);
    }

    FixtureUpstream upstream;
    // Atomic because the market reads it through clock_ms from whichever thread calls, including
    // the threads that some tests start.
    std::atomic<std::int64_t> now_ms = kAppleQuoteTime * 1000;
    market::CacheTimes times;
    // Declared last so that it is destroyed first: the market holds the upstream's addresses and a
    // clock lambda pointing at now_ms, and both must outlive it.
    std::unique_ptr<market::MarketSource> live;
};

// Callers that miss the cache while the same batch is being fetched must wait for that fetch and
// share its answer, so fifty callers cost one request.
TEST_F(LiveMarketTest, FiftyConcurrentCallersForOneBatchMakeOneUpstreamCall) {
    start();
    upstream.delay(kQuotePath, 300); // long enough for every caller to arrive during the call
    const auto& symbols = dashboard_symbols();
    // A starting gate: the threads spin until it opens, which brings their calls close together
    // however long it takes to create fifty threads.
    std::atomic<bool> go = false;
    std::atomic<int> complete = 0;
    std::vector<std::thread> callers;
    for (int i = 0; i < 50; ++i)
        callers.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            if (live->quotes(symbols).size() == symbols.size())
                ++complete;
        });
    go = true;
    for (auto& caller : callers)
        caller.join();
    // Compared after the joins. A caller that got a short answer is not counted, so 50 means that
    // each one received the full batch.
    EXPECT_EQ(complete, 50);
    EXPECT_EQ(upstream.requests(kQuotePath), 1);
    upstream.behave();

    EXPECT_EQ(quotes(symbols).size(), symbols.size()); // within the cache time: no call
    EXPECT_EQ(upstream.requests(kQuotePath), 1);
    // The clock has stood still since the fetch, so the quotes are now exactly quote_open_ms old.
    // The second request shows that this age already counts as expired.
    advance(times.quote_open_ms);
    EXPECT_EQ(quotes(symbols).size(), symbols.size());
    EXPECT_EQ(upstream.requests(kQuotePath), 2);
}

TEST_F(LiveMarketTest, TheBatchRouteAsksAgainSoonAfterAQuoteExpires) {
    start();
    Router router;
    register_market_routes(router, *live);
    // An ASSERT inside a lambda leaves the lambda alone, not the test, so the request counts below
    // are still checked after a failed dispatch.
    auto batch = [&] {
        Request req;
        req.method = "GET";
        req.path = "/api/quote/batch";
        req.query.emplace_back("symbols", "AAPL,XLK");
        const auto res = router.dispatch(req);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    };
    // The route keeps its rendered answer while the quotes stay the same; that must not
    // outlive the quotes' own cache time by more than a second.
    advance(100);
    batch();
    // Fetched at 100 ms, the quotes are quote_open_ms - 100 old here and still fresh, so rendering
    // them again must not cause a request.
    advance(times.quote_open_ms - 100); // rendered again, from fresh quotes
    batch();
    EXPECT_EQ(upstream.requests(kQuotePath), 1);
    // The quotes are now quote_open_ms + 1100 old and the last rendering is 1200 ms old. Both have
    // run out, so the route has to go back to the market and the market to the upstream.
    advance(1200); // the quotes expired 1.1 s ago
    batch();
    EXPECT_EQ(upstream.requests(kQuotePath), 2);
}

// The cache works per symbol, not per batch: a request carries just the symbols that lack a fresh
// answer, and "no such symbol" is an answer that is cached too.
TEST_F(LiveMarketTest, OnlySymbolsWithoutAFreshAnswerAreAskedFor) {
    start();
    ASSERT_EQ(quotes({"AAPL", "UNKNOWN1"}).size(), 1u);
    EXPECT_EQ(asked_symbols(0), "AAPL,UNKNOWN1");
    const auto answer = quotes({"aapl", "MSFT", "UNKNOWN1", "AAPL"});
    ASSERT_EQ(answer.size(), 3u); // the unknown one is left out, repeats are kept
    // The lookup ignores case, yet each quote carries the spelling its caller used, so "aapl" and
    // "AAPL" share one cached entry and come back under different names.
    EXPECT_EQ(answer[0].symbol, "aapl");
    EXPECT_EQ(answer[1].symbol, "MSFT");
    EXPECT_EQ(answer[2].symbol, "AAPL");
    EXPECT_EQ(answer[0].regular_market_price, kApplePrice);
    EXPECT_EQ(upstream.requests(kQuotePath), 2);
    EXPECT_EQ(asked_symbols(1), "MSFT"); // neither AAPL nor the known-unknown again
    EXPECT_FALSE(live->quote("UNKNOWN1"));
    EXPECT_EQ(upstream.requests(kQuotePath), 2);

    // An open market's quote expires first; a closed one's (both recorded ones) is kept longer.
    quotes({"XLK"});
    advance(times.quote_open_ms);
    quotes({"AAPL", "XLK", "MSFT"});
    // Index 3 is the fourth request, after "AAPL,UNKNOWN1", "MSFT" and "XLK". AAPL and MSFT are as
    // old as XLK or older, but their closed markets give them the longer cache time.
    EXPECT_EQ(asked_symbols(3), "XLK");
}

TEST_F(LiveMarketTest, ABatchIsSplitOnlyAtTheProvidersLimit) {
    start();
    std::vector<std::string> symbols;
    for (int i = 0; i < 250; ++i)
        symbols.push_back("S" + std::to_string(i));
    // The split is invisible to the caller: the quotes of both requests come back as one list.
    EXPECT_EQ(quotes(symbols).size(), 250u);
    ASSERT_EQ(upstream.requests(kQuotePath), 2);
    auto count = [](const std::string& list) {
        // Symbols are one more than the commas between them: 199 commas make 200 symbols.
        return std::count(list.begin(), list.end(), ',') + 1;
    };
    EXPECT_EQ(count(asked_symbols(0)), 200);
    EXPECT_EQ(count(asked_symbols(1)), 50);
}

TEST_F(LiveMarketTest, ARefusingUpstreamIsBackedOffAndTheLastGoodAnswerServed) {
    start();
    ASSERT_EQ(quotes({"AAPL"}).size(), 1u);
    upstream.fail(kQuotePath, 503);
    advance(times.quote_closed_ms); // expired, but recent enough to serve while refused
    const auto stale = quotes({"AAPL"});
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].regular_market_price, kApplePrice);
    // The second request is the refused one. It starts the back-off, and the caller gets the
    // expired quote in place of an exception.
    EXPECT_EQ(upstream.requests(kQuotePath), 2);

    // Backed off: not asked again at once, and a symbol never seen fails with the reason.
    try {
        quotes({"MSFT"});
        // FAIL returns from the test without throwing, so the handler below sees nothing but the
        // market's own exception.
        FAIL() << "no failure";
    } catch (const MarketUnavailable& failure) {
        EXPECT_NE(std::string(failure.what()).find("slow down"), std::string::npos);
    }
    EXPECT_EQ(upstream.requests(kQuotePath), 2);

    // After the pause the upstream is asked again; it still refuses, with its status told.
    advance(2 * market::BackoffSettings{}.first_pause_ms);
    try {
        quotes({"MSFT"});
        FAIL() << "no failure";
    } catch (const MarketUnavailable& failure) {
        EXPECT_NE(std::string(failure.what()).find("HTTP 503"), std::string::npos);
    }
    EXPECT_EQ(upstream.requests(kQuotePath), 3);

    // Beyond the stale limit an old answer is no longer served.
    advance(times.stale_limit_ms);
    EXPECT_THROW(quotes({"AAPL"}), MarketUnavailable);

    upstream.behave();
    // The longest pause is waited out, so recovery does not depend on how many refusals have
    // lengthened the current one.
    advance(market::BackoffSettings{}.longest_pause_ms);
    EXPECT_EQ(quotes({"AAPL", "MSFT"}).size(), 2u);
}

TEST_F(LiveMarketTest, Every429InARowDoublesThePause) {
    start();
    upstream.fail(kQuotePath, 429);
    // Probing every 100 ms: the n-th pause lasts between half and all of first * 2^n.
    std::vector<std::int64_t> gaps;
    std::int64_t since = 0;
    int calls = 0;
    // Each step is 100 ms on the fake clock, so 400 steps cover 40 s without any sleeping. The
    // bound ends the loop if the upstream is not asked often enough to yield four gaps.
    for (int step = 0; step < 400 && gaps.size() < 4; ++step) {
        const int before = upstream.requests(kQuotePath);
        EXPECT_THROW(quotes({"AAPL"}), MarketUnavailable);
        // The call throws whether it was refused by the upstream or held back by the pause. The
        // request count tells the two apart.
        if (upstream.requests(kQuotePath) > before) {
            // The first request has no predecessor, so it starts the measurement without recording
            // a gap.
            if (calls++ > 0)
                gaps.push_back(since);
            since = 0;
        }
        advance(100);
        since += 100;
    }
    ASSERT_EQ(gaps.size(), 4u);
    const std::int64_t first = market::BackoffSettings{}.first_pause_ms;
    for (std::size_t n = 0; n < gaps.size(); ++n) {
        // For n = 3 the full pause is 8 times the first, so the gap must lie between 4 and 8 times
        // it. The extra 100 allows for the probe step: a pause ending at 250 ms is noticed at 300.
        const std::int64_t pause = first << n;
        EXPECT_GE(gaps[n], pause / 2) << n;
        EXPECT_LE(gaps[n], pause + 100) << n;
    }
}

TEST_F(LiveMarketTest, ARefusedSessionIsBackedOffThenRenewed) {
    start();
    const std::int64_t pause = market::BackoffSettings{}.first_pause_ms;
    upstream.refuse_crumbs(1); // the first crumb request is refused, the second succeeds
    EXPECT_THROW(quotes({"AAPL"}), MarketUnavailable);
    EXPECT_THROW(live->summary("AAPL"), MarketUnavailable); // backed off: no second try
    EXPECT_EQ(upstream.requests("/v1/test/getcrumb"), 1);
    // A pause lasts at most its nominal length, so advancing by exactly that is enough for the
    // session to be tried again.
    advance(pause);
    ASSERT_EQ(quotes({"AAPL"}).size(), 1u);
    EXPECT_EQ(upstream.requests("/v1/test/getcrumb"), 2);
    ASSERT_TRUE(live->summary("AAPL")); // the session is shared by every call that needs it
    EXPECT_EQ(upstream.requests("/v1/test/getcrumb"), 2);

    upstream.rotate_crumb(); // the provider stops accepting the crumb: one renewal, one retry
    advance(times.quote_closed_ms);
    ASSERT_EQ(quotes({"AAPL"}).size(), 1u);
    EXPECT_EQ(upstream.requests("/v1/test/getcrumb"), 3);
    // One good request, one refused for its old crumb and one retried with the new crumb. The
    // first, failed read adds nothing, because without a session no quote request is sent.
    EXPECT_EQ(upstream.requests(kQuotePath), 3);

    upstream.refuse_crumbs(100); // refused for good: a clean failure
    upstream.rotate_crumb();
    // Moves AAPL past both its cache time and the stale limit. Otherwise the old quote would be
    // served and the refusal would stay hidden.
    advance(times.quote_closed_ms + times.stale_limit_ms);
    EXPECT_THROW(quotes({"AAPL"}), MarketUnavailable);
}

// Each way of being denied a session must end in an exception that names its reason, start a
// back-off shared by the calls that need a session, and clear after one pause.
TEST_F(LiveMarketTest, SessionRefusalsAreBackedOffAndFailFast) {
    struct Case {
        const char* name;
        std::function<void(FixtureUpstream&)> refuse;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"crumb of text", [](auto& u) { u.crumb_body("Too Many Requests"); }, "Too Many Requests"},
        {"empty crumb", [](auto& u) { u.crumb_body(""); }, "an empty crumb"},
        {"consent redirect", [](auto& u) { u.ask_for_consent(); },
         "the provider asks for consent; live data is unavailable from this network"},
        {"401 Invalid Crumb for good", [](auto& u) { u.refuse_sessions(false); }, "Invalid Crumb"},
        {"200 Invalid Crumb for good", [](auto& u) { u.refuse_sessions(true); }, "Invalid Crumb"},
    };
    // Sums the requests that obtaining and using a session can cause. Callers compare differences,
    // since the upstream's counts carry over from case to case.
    auto upstream_calls = [&] {
        return upstream.requests("/consent/") + upstream.requests("/v1/test/getcrumb") +
               upstream.requests(kQuotePath);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the previous case's behaviour is cleared, a market without session or
        // back-off is built, and then the refusal is switched on before the first read.
        upstream.behave();
        start();
        c.refuse(upstream);
        const int before = upstream_calls();
        try {
            quotes({"AAPL"});
            FAIL() << "no failure";
        } catch (const MarketUnavailable& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.reason), std::string::npos)
                << failure.what();
        }
        // Four allows a crumb, a quote refused for it, one renewed crumb and one retried quote. A
        // market that kept renewing would exceed it.
        EXPECT_LE(upstream_calls() - before, 4);
        const int after_first = upstream_calls();
        EXPECT_THROW(quotes({"MSFT"}), MarketUnavailable);
        EXPECT_THROW(live->summary("AAPL"), MarketUnavailable);
        EXPECT_EQ(upstream_calls(), after_first); // backed off: nothing more is asked
        const auto status = live->status();
        EXPECT_TRUE(status.backing_off);
        EXPECT_NE(status.reason.find(c.reason), std::string::npos) << status.reason;
        // Reads without a session are not held up.
        EXPECT_TRUE(live->chart("AAPL", market::ChartRange::day5));

        upstream.behave();
        advance(market::BackoffSettings{}.first_pause_ms);
        EXPECT_EQ(quotes({"AAPL"}).size(), 1u);
        EXPECT_FALSE(live->status().backing_off);
    }
}

TEST_F(LiveMarketTest, InvalidCrumbInsideA200RenewsTheSessionOnce) {
    start();
    ASSERT_TRUE(live->summary("AAPL"));
    upstream.rotate_crumb();
    upstream.refuse_in_200();
    // Without this step the cached summary would answer and the rejected crumb would go unnoticed.
    advance(times.summary_ms);
    ASSERT_TRUE(live->summary("AAPL"));
    EXPECT_EQ(upstream.requests("/v1/test/getcrumb"), 2);
    // One request fills the cache, one is rejected inside a 200, and one is the retry after the
    // single renewal.
    EXPECT_EQ(upstream.requests("/v10/finance/quoteSummary/AAPL"), 3);
}

TEST_F(LiveMarketTest, ASilentCookieHostFailsEveryWaiterWithinTheSessionDeadline) {
    start([&](market::LiveSettings& settings) {
        settings.upstream_bases["yahoo-cookie"] = upstream.silent_base();
        // Set far above the 6 s checked below, so the general HTTP timeout cannot be what ends the
        // wait; a shorter limit on opening the session has to.
        settings.http.total_timeout_ms = 15000;
    });
    using Steady = std::chrono::steady_clock;
    const auto began = Steady::now();
    std::atomic<int> failed = 0;
    std::vector<std::thread> callers;
    // The symbols differ, so these are three separate quote reads that share just the wait for a
    // session. The symbol is captured by value because the loop variable changes while the threads
    // run.
    for (const char* symbol : {"AAPL", "MSFT", "XLK"})
        callers.emplace_back([&, symbol] {
            try {
                live->quote(symbol);
            } catch (const MarketUnavailable&) {
                ++failed;
            }
        });
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(failed, 3);
    EXPECT_LT(Steady::now() - began, std::chrono::seconds(6));

    // The market's clock has not moved, so the back-off is still in force however long the wait
    // above took.
    const auto later = Steady::now(); // backed off: answered at once
    EXPECT_THROW(live->quote("XLF"), MarketUnavailable);
    EXPECT_LT(Steady::now() - later, std::chrono::milliseconds(500));
}

TEST_F(LiveMarketTest, ANonBrowserUserAgentIsRefusedASession) {
    // The fixture gives no crumb to such a user agent, and its answer must reach the caller as the
    // reason.
    start([](market::LiveSettings& settings) { settings.session.user_agent = "curl/8.0"; });
    try {
        quotes({"AAPL"});
        FAIL() << "no failure";
    } catch (const MarketUnavailable& failure) {
        EXPECT_NE(std::string(failure.what()).find("Too Many Requests"), std::string::npos);
    }
}

// An error object inside a well-formed answer must be reported with its description. Taking it for
// an empty result would show callers "nothing found" and keep that in the cache.
TEST_F(LiveMarketTest, ErrorsReportedInsideAnAnswerFailAndAreNotCached) {
    struct Case {
        const char* prefix;
        const char* body;
        std::function<void(market::MarketSource&)> read;
    };
    const char* finance_error =
        R"({"finance":{"result":null,"error":{"code":"Not Found","description":"No route"}}})";
    const std::vector<Case> cases{
        {"/v1/finance/search", finance_error, [](auto& m) { m.search("apple"); }},
        {"/v1/finance/search", finance_error, [](auto& m) { m.news("AAPL", 5); }},
        {"/v1/finance/screener", finance_error,
         [](auto& m) { m.movers(market::MoverType::day_gainers, 5); }},
        {kQuotePath,
         R"({"quoteResponse":{"result":[],"error":{"code":"Bad Request","description":"No route"}}})",
         [](auto& m) { m.quote("AAPL"); }},
        {"/v8/finance/chart", finance_error,
         [](auto& m) { m.chart("AAPL", market::ChartRange::day5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        upstream.behave();
        start();
        upstream.replace_body(c.prefix, c.body);
        try {
            c.read(*live);
            FAIL() << "no failure";
        } catch (const MarketUnavailable& failure) {
            EXPECT_NE(std::string(failure.what()).find("No route"), std::string::npos)
                << failure.what();
        }
        upstream.behave();
        // The clock has not moved since the failure, so success here also shows that such an error
        // starts no back-off.
        EXPECT_NO_THROW(c.read(*live)); // asked again, not answered from the cache
    }
}

// Status codes are treated differently: a 500 fails its own read and leaves the others alone,
// while a 503 counts as a refusal and makes the market back off.
TEST_F(LiveMarketTest, AServerErrorConcernsOnlyItsOwnRequest) {
    start();
    upstream.fail("/v8/finance/chart", 500);
    EXPECT_THROW(live->chart("AAPL", market::ChartRange::day5), MarketUnavailable);
    EXPECT_FALSE(live->status().backing_off);
    EXPECT_EQ(quotes({"AAPL"}).size(), 1u);
    upstream.fail(kQuotePath, 503);
    // Lets the quote fetched above outlive the stale limit, so the 503 reaches the caller.
    advance(times.quote_closed_ms + times.stale_limit_ms);
    EXPECT_THROW(quotes({"AAPL"}), MarketUnavailable);
    const auto status = live->status();
    EXPECT_TRUE(status.backing_off);
    EXPECT_NE(status.reason.find("slow down"), std::string::npos);
}

// Whatever arrives, a read has to end in MarketUnavailable, not in a crash, another exception type
// or an unbounded download.
TEST_F(LiveMarketTest, HostileAnswersFailCleanly) {
    struct Case {
        const char* name;
        std::function<void(FixtureUpstream&)> misbehave;
    };
    const std::string nested(100000, '[');
    // The prefix "/v" covers every versioned path, such as /v7/finance/quote and
    // /v8/finance/chart, and the crumb's as well, so one setting spoils all four reads.
    const std::vector<Case> cases{
        {"html error page",
         [](auto& u) { u.replace_body("/v", "<html><body>Oops</body></html>", "text/html"); }},
        {"truncated json",
         [](auto& u) { u.replace_body("/v", R"({"quoteResponse":{"result":[{"symbol":"AA)"); }},
        {"50 MiB with a length", [](auto& u) { u.huge_body("/v", 50u << 20, false); }},
        {"50 MiB chunked", [](auto& u) { u.huge_body("/v", 50u << 20, true); }},
        {"deeply nested", [&](auto& u) { u.replace_body("/v", nested); }},
        {"frames of wrong types",
         [](auto& u) {
             u.replace_body(
                 "/v",
                 R"({"quoteResponse":{"result":"many"},"chart":[],"quoteSummary":{"result":[7]}})");
         }},
        {"json of no object", [](auto& u) { u.replace_body("/v", "42"); }},
        {"server error", [](auto& u) { u.fail("/v", 500); }},
        {"slow answer", [](auto& u) { u.delay("/v", 1500); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        upstream.behave();
        // Below the slow case's delay of 1500 ms, so that answer times out while the reads stay
        // quick.
        start([](auto& settings) { settings.http.total_timeout_ms = 500; });
        c.misbehave(upstream);
        EXPECT_THROW(quotes({"AAPL"}), MarketUnavailable);
        EXPECT_THROW(live->chart("AAPL", market::ChartRange::day1), MarketUnavailable);
        EXPECT_THROW(live->summary("AAPL"), MarketUnavailable);
        EXPECT_THROW(live->movers(market::MoverType::day_gainers, 5), MarketUnavailable);
    }
}

// One bad member must not cost the whole quote, nor one bad entry the whole batch: members are
// checked singly, and entries without a usable symbol are skipped.
TEST_F(LiveMarketTest, MembersOfWrongTypesCountAsAbsent) {
    start();
    upstream.replace_body(
        kQuotePath,
        R"({"quoteResponse":{"result":[{"symbol":"AAPL","shortName":5,"regularMarketPrice":"high",
            "regularMarketTime":"noon","marketCap":[1],"dividendYield":{},"trailingPE":{"raw":"x"},
            "forwardPE":{"raw":12.5},"marketState":null},{"symbol":["MSFT"]},"junk"]}})");
    const auto answer = quotes({"AAPL", "MSFT"});
    // MSFT's symbol is an array and "junk" is no object, so neither yields a quote and MSFT is
    // left out like an unknown symbol.
    ASSERT_EQ(answer.size(), 1u);
    const auto& q = answer[0];
    EXPECT_TRUE(q.short_name.empty());
    EXPECT_TRUE(std::isnan(q.regular_market_price)); // written as null
    // Price and time have no empty state of their own, so absence shows as NaN and 0, while the
    // optional members are simply unset.
    EXPECT_EQ(q.regular_market_time, 0);
    EXPECT_FALSE(q.market_cap);
    EXPECT_FALSE(q.dividend_yield);
    EXPECT_FALSE(q.trailing_pe);
    // Numbers may come wrapped in an object with a "raw" member. 12.5 is taken from there, while
    // the text "x" in trailingPE counts as absent.
    EXPECT_EQ(q.forward_pe, 12.5);
}

// A publisher's story whose body alone takes half of the small cache below.
std::string large_story() {
    std::string page = "<html><body><article>";
    // The length decides when to stop; the counter merely makes each paragraph different. The page
    // ends slightly above 400,000 bytes.
    for (int i = 0; page.size() < 400'000; ++i)
        page += "<p>Paragraph " + std::to_string(i) + " of a long story, long enough to read.</p>";
    return page + "</article></body></html>";
}

TEST_F(LiveMarketTest, ArticlesOfAListingStayReadableWhileLargePagesFillTheCache) {
    // 600 * 1024 is 614,400 bytes, so one story of about 400,000 fits and two do not: reading the
    // five in turn keeps pushing pages out.
    start([](market::LiveSettings& settings) { settings.cache_bytes = 600 * 1024; });
    upstream.replace_body("/pages/", large_story(), "text/html; charset=utf-8");
    std::vector<market::NewsItem> items; // the fixture's own publishers only
    for (const auto& item : live->news("stock market", 10))
        if (item.link.starts_with(upstream.api_base()))
            items.push_back(item);
    ASSERT_EQ(items.size(), 5u);
    // The second round returns to stories whose pages have been displaced. They stay readable
    // because the uuid still leads to the listed item and its link, from which the page can be
    // fetched again.
    for (int round = 0; round < 2; ++round)
        for (const auto& item : items) {
            SCOPED_TRACE(item.uuid);
            const auto article = live->article(item.uuid);
            ASSERT_TRUE(article.has_value());
            EXPECT_TRUE(article->article.ok);
            EXPECT_EQ(article->item.link, item.link);
        }
    // An id that no listing contained gives an empty result, not an exception.
    EXPECT_FALSE(live->article("never-listed").has_value());
}

TEST(NewsIndex, KeepsTheMostRecentlyListedWithinItsCountAndTime) {
    // Keeps at most 3 items, each for 1000 ms after its last listing.
    market::NewsIndex index(3, 1000);
    const auto item = [](const char* uuid) {
        market::NewsItem news;
        news.uuid = uuid;
        news.link = std::string("https://news.example/") + uuid;
        return news;
    };
    index.listed({item("a"), item("b"), item("c")}, 0);
    index.listed({item("a")}, 10); // listed again: now the newest
    index.listed({item("d")}, 20);
    EXPECT_TRUE(index.find("a", 20));
    // Listing d makes four items, so one must go. b and c were both last listed at 0, and b came
    // earlier in that list; a was saved by its second listing at 10.
    EXPECT_FALSE(index.find("b", 20)); // listed longest ago, past the count
    EXPECT_EQ(index.find("d", 20)->link, "https://news.example/d");
    // An age of exactly 1000 is still within the time; at 1001 the item is no longer found.
    EXPECT_TRUE(index.find("c", 1000));
    EXPECT_FALSE(index.find("c", 1001)); // past the time since its last listing
    // The expired c is still counted beside a and d: a lookup hides an item that is too old but
    // does not remove it.
    EXPECT_EQ(index.size(), 3u);
}

TEST_F(LiveMarketTest, OneDeadlineEndsTheWholeArticleRead) {
    start([](market::LiveSettings& settings) {
        settings.article_deadline_ms = 300;
        settings.http.total_timeout_ms = 10'000;
    });
    // An article can be read by its id once a listing has named it, so the news is fetched first,
    // before the pages are slowed down.
    ASSERT_FALSE(live->news("stock market", 10).empty());
    upstream.delay("/pages/", 2000);
    const auto started = std::chrono::steady_clock::now();
    const auto article = live->article("u-wire");
    // A page that cannot be fetched still gives an article, with its item and a reason, so callers
    // must look at ok or reason and not just at the optional.
    ASSERT_TRUE(article.has_value());
    EXPECT_EQ(article->article.reason, "fetch");
    // Less than the page's delay of 2000 ms and far less than the HTTP timeout of 10 s, so only
    // the 300 ms deadline can have ended the read.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
}

TEST_F(LiveMarketTest, ArticleLinksToPrivateHostsAreRefusedWithoutTheSetting) {
    start([](market::LiveSettings& settings) { settings.allow_private_article_hosts = false; });
    ASSERT_FALSE(live->news("stock market", 10).empty());
    const auto article = live->article("u-wire");
    ASSERT_TRUE(article.has_value());
    EXPECT_FALSE(article->article.ok);
    EXPECT_EQ(article->article.reason, "refused");
    // The host is checked before anything is sent, so the refused page sees no request at all.
    EXPECT_EQ(upstream.requests("/pages/wire-story"), 0);
    // The upstream bases, on the same loopback host, are trusted as configured.
    EXPECT_TRUE(live->quote("AAPL").has_value());
}

} // namespace
} // namespace orvane::service::testing
