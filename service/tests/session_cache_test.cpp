// The session cache on a clock the tests move: hits and misses, the end of entries by age and
// by the size cap, the revocation counter that empties it, the freshness a hit needs, and the
// tickets that keep a lookup racing an invalidation from caching what it read.
#include "accounts/session_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvane::service::accounts {
namespace {

using namespace std::chrono_literals;
using Clock = SessionCache::Clock;

TokenHash hash_of(unsigned char seed) {
    TokenHash hash{};
    hash.fill(seed);
    return hash;
}

CachedSession session_of(std::int64_t id) {
    return CachedSession{User{id, "u" + std::to_string(id) + "@example.com", std::nullopt, 0},
                         1'000'000};
}

class SessionCacheTest : public ::testing::Test {
  protected:
    static constexpr SessionCache::Settings kSettings{
        .max_age = 5s, .check_interval = 250ms, .max_entries = 3};

    SessionCache m_cache{kSettings, [this] { return m_now; }};
    Clock::time_point m_now{std::chrono::hours(1)};

    // Reads the counter as the service does when a read is due; false when none was.
    bool check(std::int64_t counter) {
        const auto claim = m_cache.claim_revocation_check();
        if (claim)
            m_cache.revocations_read(*claim, counter);
        return claim.has_value();
    }
    void keep(unsigned char seed) {
        m_cache.keep(m_cache.ticket(), hash_of(seed), session_of(seed));
    }
    std::optional<std::int64_t> found(unsigned char seed) {
        const auto session = m_cache.find(hash_of(seed));
        return session ? std::optional(session->user.id) : std::nullopt;
    }
};

TEST_F(SessionCacheTest, HitsUntilTheEntryIsTooOld) {
    ASSERT_TRUE(check(0));
    keep(1);
    EXPECT_EQ(found(1), 1);
    EXPECT_EQ(found(2), std::nullopt);
    for (int step = 0; step < 19; ++step) { // up to 4.75 s, each step with its counter read
        m_now += 250ms;
        ASSERT_TRUE(check(0));
        EXPECT_EQ(found(1), 1) << step;
    }
    m_now += 250ms; // 5 s old
    ASSERT_TRUE(check(0));
    EXPECT_EQ(found(1), std::nullopt);
    EXPECT_EQ(m_cache.size(), 0u);
}

TEST_F(SessionCacheTest, TheSizeCapDropsTheOldestFirst) {
    ASSERT_TRUE(check(0));
    for (unsigned char seed = 1; seed <= 3; ++seed) {
        keep(seed);
        m_now += 1ms;
    }
    keep(2); // stored again: now the newest, and still only once
    keep(4);
    EXPECT_EQ(m_cache.size(), 3u);
    EXPECT_EQ(found(1), std::nullopt);
    EXPECT_EQ(found(3), 3);
    keep(5);
    EXPECT_EQ(found(3), std::nullopt);
    EXPECT_EQ(found(2), 2);
    EXPECT_EQ(found(4), 4);
    EXPECT_EQ(found(5), 5);
}

TEST_F(SessionCacheTest, AMovedCounterEmptiesTheCacheAndAForgottenEntryGoesAtOnce) {
    ASSERT_TRUE(check(7));
    keep(1);
    keep(2);
    m_cache.forget(hash_of(1));
    EXPECT_EQ(found(1), std::nullopt);
    EXPECT_EQ(found(2), 2);

    m_now += 200ms;
    EXPECT_FALSE(check(8)); // not due yet: the counter is not read
    EXPECT_EQ(found(2), 2);
    m_now += 50ms;
    ASSERT_TRUE(check(7)); // read, unchanged
    EXPECT_EQ(found(2), 2);
    m_now += 250ms;
    ASSERT_TRUE(check(8));
    EXPECT_EQ(found(2), std::nullopt);
    EXPECT_EQ(m_cache.size(), 0u);
}

TEST_F(SessionCacheTest, HitsNeedARecentCounterRead) {
    keep(1); // before any read: the first read drops it, whatever the counter says
    ASSERT_TRUE(check(0));
    EXPECT_EQ(found(1), std::nullopt);
    keep(1);
    m_now += 500ms; // two intervals since the read: still served
    EXPECT_EQ(found(1), 1);
    m_now += 1ms; // overdue: missed until the counter has been read again
    EXPECT_EQ(found(1), std::nullopt);
    ASSERT_TRUE(check(0));
    EXPECT_EQ(found(1), 1);
}

TEST_F(SessionCacheTest, OneReaderAtATimeAndAStalledOneIsTakenOver) {
    const auto first = m_cache.claim_revocation_check();
    ASSERT_TRUE(first);
    EXPECT_FALSE(m_cache.claim_revocation_check());
    m_now += 499ms;
    EXPECT_FALSE(m_cache.claim_revocation_check());
    m_now += 1ms;
    const auto second = m_cache.claim_revocation_check();
    ASSERT_TRUE(second);
    m_cache.revocations_read(*second, 0);
    keep(1);
    // The stalled read answers late, from before the second began: the cache stays as fresh as
    // the second read made it, and the unchanged counter keeps the entry.
    m_cache.revocations_read(*first, 0);
    m_now += 500ms;
    EXPECT_EQ(found(1), 1);
}

TEST_F(SessionCacheTest, AFailedCounterReadEmptiesTheCache) {
    ASSERT_TRUE(check(0));
    keep(1);
    m_now += 250ms;
    const auto claim = m_cache.claim_revocation_check();
    ASSERT_TRUE(claim);
    m_cache.revocation_check_failed(*claim);
    EXPECT_EQ(found(1), std::nullopt);
    EXPECT_TRUE(check(0)); // due again at once
}

TEST(SessionCache, AFillThatBeganBeforeAnInvalidationIsDropped) {
    struct Case {
        const char* invalidation;
        void (*invalidate)(SessionCache&, Clock::time_point&);
    };
    const Case cases[] = {
        {"forget of the same session",
         [](SessionCache& cache, Clock::time_point&) { cache.forget(hash_of(1)); }},
        {"forget of another session",
         [](SessionCache& cache, Clock::time_point&) { cache.forget(hash_of(9)); }},
        {"counter moved",
         [](SessionCache& cache, Clock::time_point& now) {
             now += 250ms;
             cache.revocations_read(*cache.claim_revocation_check(), 1);
         }},
    };
    for (const auto& c : cases) {
        Clock::time_point now{std::chrono::hours(1)};
        SessionCache cache{{}, [&now] { return now; }};
        cache.revocations_read(*cache.claim_revocation_check(), 0);
        const auto ticket = cache.ticket();            // the lookup starts...
        c.invalidate(cache, now);                      // ...a sign-out lands meanwhile...
        cache.keep(ticket, hash_of(1), session_of(1)); // ...and its answer arrives
        EXPECT_FALSE(cache.find(hash_of(1))) << c.invalidation;
        cache.keep(cache.ticket(), hash_of(1), session_of(1)); // a lookup after it is kept
        EXPECT_TRUE(cache.find(hash_of(1))) << c.invalidation;
    }
}

TEST_F(SessionCacheTest, StaysWithinItsCapUnderConcurrentUse) {
    SessionCache cache{{.max_age = 5s, .check_interval = 250ms, .max_entries = 64}};
    const auto claim = cache.claim_revocation_check();
    ASSERT_TRUE(claim);
    cache.revocations_read(*claim, 0);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                const auto seed = static_cast<unsigned char>((i * 7 + t) % 200);
                if (i % 3 == 0)
                    cache.keep(cache.ticket(), hash_of(seed), session_of(seed));
                else if (i % 11 == 0)
                    cache.forget(hash_of(seed));
                else if (const auto hit = cache.find(hash_of(seed)); hit && hit->user.id != seed)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(cache.size(), 64u);
}

} // namespace
} // namespace orvane::service::accounts
