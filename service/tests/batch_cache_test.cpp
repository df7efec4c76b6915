// The market's cache of rendered batch answers: one body per symbol list and quotes version,
// and a bound on how many lists it holds.
#include "market/batch_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::service::market {
namespace {

BatchCache::Body body(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

TEST(BatchCache, ABodyServesItsListOnlyAtItsVersion) {
    BatchCache cache;
    EXPECT_EQ(cache.find("AAPL,XLK", 1), nullptr);
    const auto stored = body("{\"quotes\":[]}");
    cache.store("AAPL,XLK", 1, stored);
    EXPECT_EQ(cache.find("AAPL,XLK", 1), stored); // the same shared copy
    EXPECT_EQ(cache.find("AAPL,XLK", 2), nullptr);
    EXPECT_EQ(cache.find("XLK,AAPL", 1), nullptr);
    cache.store("AAPL,XLK", 2, body("newer"));
    EXPECT_EQ(*cache.find("AAPL,XLK", 2), "newer");
    EXPECT_EQ(cache.find("AAPL,XLK", 1), nullptr);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(BatchCache, ANewListBeyondTheBoundDropsTheOthers) {
    BatchCache cache;
    for (std::size_t i = 0; i < kMaxCachedBatches; ++i)
        cache.store("list" + std::to_string(i), 1, body("b"));
    EXPECT_EQ(cache.size(), kMaxCachedBatches);
    cache.store("list0", 2, body("again")); // a list already held replaces its own entry
    EXPECT_EQ(cache.size(), kMaxCachedBatches);
    cache.store("one more", 1, body("c"));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.find("list1", 1), nullptr);
    EXPECT_EQ(*cache.find("one more", 1), "c");
}

} // namespace
} // namespace orvane::service::market
