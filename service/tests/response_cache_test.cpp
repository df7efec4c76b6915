// The live market's cache: freshness, the memory bound and least-recently-used eviction.
#include "market/response_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::service::market {
namespace {

ResponseCache::Value text(std::string value) {
    return std::make_shared<const std::string>(std::move(value));
}
// The cast is not checked at run time, so it fits only values made by text().
std::string text_of(const ResponseCache::Hit& hit) {
    return *std::static_pointer_cast<const std::string>(hit.value);
}

TEST(ResponseCache, AnEntryIsFreshUntilItsTimeAndThenStaleButKept) {
    ResponseCache cache(1 << 20);
    cache.store("quote:AAPL", text("a"), 1, 1000, 5000);
    // The test passes the time in, so nothing has to wait. Stored at 1000 for 5000 ms, the entry
    // is fresh up to 5999 and stale from 6000 on.
    ASSERT_TRUE(cache.find("quote:AAPL", 5999));
    EXPECT_TRUE(cache.find("quote:AAPL", 5999)->fresh);
    const auto stale = cache.find("quote:AAPL", 6000);
    ASSERT_TRUE(stale);
    EXPECT_FALSE(stale->fresh);
    EXPECT_EQ(stale->stored_ms, 1000);
    EXPECT_EQ(text_of(*stale), "a");
    cache.store("quote:AAPL", text("b"), 1, 7000, 5000); // a replacement, not a second entry
    EXPECT_EQ(text_of(*cache.find("quote:AAPL", 7000)), "b");
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_FALSE(cache.find("quote:MSFT", 0));
}

TEST(ResponseCache, StaysWithinItsBudgetByDroppingTheLeastRecentlyUsed) {
    constexpr std::size_t kBudget = 64 * 1024;
    ResponseCache cache(kBudget);
    // Ten entries of 4000 make 40000 bytes, which fits in 65536. Forty would need 160000, so the
    // next loop must evict: at most 16 entries fit.
    for (int i = 0; i < 10; ++i)
        cache.store("k" + std::to_string(i), text(std::string(4000, 'x')), 4000, 0, 60000);
    EXPECT_EQ(cache.size(), 10u);
    for (int i = 10; i < 40; ++i) {
        cache.find("k0", 1); // used all along: survives
        cache.store("k" + std::to_string(i), text(std::string(4000, 'x')), 4000, 0, 60000);
        EXPECT_LE(cache.bytes(), kBudget);
    }
    EXPECT_TRUE(cache.find("k0", 2));
    // k1 was stored right after k0 and never looked up, so it is among the first to go.
    EXPECT_FALSE(cache.find("k1", 2));
    EXPECT_TRUE(cache.find("k39", 2));
    // A value larger than the whole budget is not kept, and evicts nothing.
    const auto before = cache.size();
    // The size counted is the one the caller states: the text is empty, yet the entry claims twice
    // the budget.
    cache.store("huge", text(""), kBudget * 2, 0, 60000);
    EXPECT_FALSE(cache.find("huge", 3));
    EXPECT_EQ(cache.size(), before);
}

} // namespace
} // namespace orvane::service::market
