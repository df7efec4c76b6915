// The live market's routes in-process with a small upstream pool, against a fixture upstream
// that sends its answers a byte at a time: answers already cached are given whatever the
// upstream is doing, every upstream call of a request ends by one deadline, and a full pool
// turns new upstream work away at once instead of queueing it.
#include "live_fixture_upstream.h"
#include "market/live/live_market.h"
#include "market_test_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::service::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kChartPath = "/v8/finance/chart/";
constexpr int kDripMs = 100;

ServerLimits pool_limits(unsigned threads, std::size_t queue, std::chrono::milliseconds deadline) {
    ServerLimits limits;
    limits.reads_may_block = true;
    limits.upstream_threads = threads;
    limits.upstream_queue = queue;
    limits.upstream_deadline = deadline;
    return limits;
}

// clock_ms: the market's clock (empty: the system's).
std::unique_ptr<market::MarketSource> live_market(const FixtureUpstream& upstream,
                                                  std::function<std::int64_t()> clock_ms = {}) {
    market::LiveSettings settings;
    settings.upstream_bases = {{"yahoo", upstream.api_base()},
                               {"yahoo-cookie", upstream.cookie_base()}};
    settings.clock_ms = std::move(clock_ms);
    return market::make_live_market(std::move(settings));
}

// Requests sent from threads of their own, whose answers the test looks at later.
class Background {
  public:
    explicit Background(int port) : m_port(port) {}
    ~Background() { join(); }

    void get(const std::string& path) {
        m_threads.emplace_back([this, path] {
            httplib::Client client("127.0.0.1", m_port);
            client.set_read_timeout(30s);
            const auto answer = client.Get(path);
            const int status = answer ? answer->status : 0;
            std::lock_guard lock(m_mutex);
            m_statuses.push_back(status);
        });
    }
    std::size_t answered() {
        std::lock_guard lock(m_mutex);
        return m_statuses.size();
    }
    std::vector<int> join() {
        for (auto& thread : m_threads)
            if (thread.joinable())
                thread.join();
        std::lock_guard lock(m_mutex);
        return m_statuses;
    }

  private:
    int m_port;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::vector<int> m_statuses;
};

// The chart path of the n-th stuck symbol, as the service asks the upstream for it.
std::string stuck_symbol(int n) {
    return "STUCK" + std::to_string(n);
}
std::string stuck_route(int n) {
    return "/api/quote/" + stuck_symbol(n) + "/chart?range=1d";
}

// Waits until the upstream has seen chart requests for `count` of the first `of` stuck
// symbols (whichever reached the pool first), so that that many calls are in flight.
bool upstream_saw(const FixtureUpstream& upstream, int count, int of) {
    const auto until = Clock::now() + 5s;
    while (Clock::now() < until) {
        int seen = 0;
        for (int n = 0; n < of; ++n)
            seen += upstream.requests(kChartPath + stuck_symbol(n)) > 0 ? 1 : 0;
        if (seen >= count)
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(UpstreamPool, CachedAnswersComeWhileEveryUpstreamSlotIsStuck) {
    FixtureUpstream upstream;
    MarketTestServer server(live_market(upstream), pool_limits(2, 2, 3s));
    ASSERT_EQ(server.get("/api/quote/AAPL").status, 200); // now cached (a closed market: 60 s)

    upstream.drip(kChartPath, kDripMs);
    Background stuck(server.port());
    for (int n = 0; n < 4; ++n) // two running, two queued: the pool is full
        stuck.get(stuck_route(n));
    ASSERT_TRUE(upstream_saw(upstream, 2, 4));

    for (const char* path : {"/api/quote/AAPL", "/api/quote/batch?symbols=AAPL,aapl"}) {
        SCOPED_TRACE(path);
        const auto reply = server.get(path);
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        const auto& quote =
            reply.body.contains("quote") ? reply.body["quote"] : reply.body["quotes"][0];
        EXPECT_EQ(quote["regularMarketPrice"], kApplePrice);
    }
    // Answered while every stuck request was still waiting for the upstream.
    EXPECT_EQ(stuck.answered(), 0u);
    EXPECT_EQ(upstream.requests("/v7/finance/quote"), 1);
    for (const int status : stuck.join())
        EXPECT_EQ(status, 502);
}

// Each case waits longer in the upstream, counting every call a request makes, than the
// request's deadline allows; without the one deadline each call's own limit (15 s) would
// let it through.
TEST(UpstreamPool, UpstreamCallsEndByTheRequestsDeadline) {
    struct Case {
        const char* name;
        std::vector<const char*> delayed; // each answered after 400 ms
        bool drips = false;               // the chart answer drips instead
        const char* route;
    };
    const std::vector<Case> cases{
        {"an answer sent a byte at a time", {}, true, "/api/quote/AAPL/chart?range=1d"},
        {"cookie, crumb and quote, each in time",
         {"/consent", "/v1/test/getcrumb", "/v7/finance/quote"},
         false,
         "/api/quote/AAPL"},
    };
    constexpr auto kDeadline = 1000ms;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FixtureUpstream upstream;
        MarketTestServer server(live_market(upstream), pool_limits(4, 4, kDeadline));
        for (const char* prefix : test.delayed)
            upstream.delay(prefix, 400);
        if (test.drips)
            upstream.drip(kChartPath, kDripMs);
        const auto started = Clock::now();
        const auto reply = server.get(test.route);
        const auto took = Clock::now() - started;
        EXPECT_EQ(reply.status, 502) << reply.body.dump();
        EXPECT_TRUE(reply.body.value("error", "").starts_with("Market data is unavailable: "))
            << reply.body.dump();
        EXPECT_LT(took, 3 * kDeadline); // cut at the deadline, not by a call's own limit
        upstream.behave();
        EXPECT_EQ(server.get(test.route).status, 200); // the next request is served
    }
}

// Identical reads share one upstream call though they run on different pool threads, and
// those still queued when it ends are answered from the cache it filled.
TEST(UpstreamPool, IdenticalReadsOnThePoolShareOneUpstreamCall) {
    FixtureUpstream upstream;
    MarketTestServer server(live_market(upstream), pool_limits(2, 4, 5s));
    upstream.delay(kChartPath, 300);
    Background same(server.port());
    for (int n = 0; n < 6; ++n)
        same.get("/api/quote/AAPL/chart?range=1d");
    for (const int status : same.join())
        EXPECT_EQ(status, 200);
    EXPECT_EQ(upstream.requests(kChartPath + std::string("AAPL")), 1);
}

// Work that would wait for the upstream while the pool is full is failed at once, as an
// upstream failure is: a recent answer is still served, anything else answers 502.
TEST(UpstreamPool, AFullPoolTurnsNewUpstreamWorkAwayAtOnce) {
    FixtureUpstream upstream;
    std::atomic<std::int64_t> now_ms = kAppleQuoteTime * 1000;
    MarketTestServer server(live_market(upstream, [&] { return now_ms.load(); }),
                            pool_limits(2, 1, 2s));
    ASSERT_EQ(server.get("/api/quote/AAPL").status, 200);
    upstream.drip(kChartPath, kDripMs);
    Background stuck(server.port());
    for (int n = 0; n < 3; ++n) // two running, one queued
        stuck.get(stuck_route(n));
    ASSERT_TRUE(upstream_saw(upstream, 2, 3));
    std::this_thread::sleep_for(200ms); // the third reaches the queue
    now_ms += 120'000; // two minutes on: the quote has expired, and is recent enough to serve

    const auto refused = server.get("/api/quote/AAPL/chart?range=1d");
    EXPECT_EQ(refused.status, 502);
    EXPECT_EQ(refused.body.value("error", ""),
              "Market data is unavailable: too many requests are waiting for the provider; try "
              "again in a moment");
    const auto stale = server.get("/api/quote/AAPL");
    EXPECT_EQ(stale.status, 200);
    EXPECT_EQ(stale.body["quote"]["regularMarketPrice"], kApplePrice);
    EXPECT_EQ(stuck.answered(), 0u); // both while the pool was still full
    EXPECT_EQ(upstream.requests(kChartPath + std::string("AAPL")), 0);
    EXPECT_EQ(upstream.requests("/v7/finance/quote"), 1);

    // The stuck ones end by their deadline, and the pool takes work again.
    for (const int status : stuck.join())
        EXPECT_EQ(status, 502);
    upstream.behave();
    EXPECT_EQ(server.get("/api/quote/AAPL/chart?range=1d").status, 200);
}

} // namespace
} // namespace orvane::service::testing
