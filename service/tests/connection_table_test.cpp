// The server's count of open connections: the caps, which idle connection makes room, and
// that a connection closed to make room keeps its slot counted as given away until it ends.
#include "http/connection_table.h"

#include <gtest/gtest.h>

namespace orvane::service {
namespace {

TEST(ConnectionTable, AtTheCapTheLongestIdleMakesRoomAndOnlyOnce) {
    ConnectionTable table(3, 10);
    const auto a = table.admit("10.0.0.1").id;
    const auto b = table.admit("10.0.0.1").id;
    const auto c = table.admit("10.0.0.2").id;
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(table.admit("10.0.0.3").id, 0u); // full, nothing idle

    table.set_idle(b, true);
    table.set_idle(a, true);
    table.set_idle(c, true);
    table.set_idle(c, false); // busy again: not a candidate
    const auto d = table.admit("10.0.0.3");
    ASSERT_NE(d.id, 0u);
    EXPECT_EQ(d.evict, b); // idle longest
    const auto e = table.admit("10.0.0.3");
    ASSERT_NE(e.id, 0u);
    EXPECT_EQ(e.evict, a);
    // b and a are still open, but their slots are given: nothing is left to take.
    EXPECT_EQ(table.open(), 5u);
    EXPECT_EQ(table.admit("10.0.0.4").id, 0u);
    table.set_idle(b, true); // a connection being closed is no candidate again
    EXPECT_EQ(table.admit("10.0.0.4").id, 0u);
    table.forget(b);
    table.forget(a);
    EXPECT_EQ(table.open(), 3u);
    EXPECT_EQ(table.admit("10.0.0.4").id, 0u);
    table.forget(c);
    EXPECT_NE(table.admit("10.0.0.4").id, 0u);
}

TEST(ConnectionTable, EachAddressHasItsOwnCap) {
    ConnectionTable table(100, 2);
    const auto first = table.admit("10.0.0.1").id;
    ASSERT_NE(first, 0u);
    ASSERT_NE(table.admit("10.0.0.1").id, 0u);
    EXPECT_EQ(table.admit("10.0.0.1").id, 0u);
    EXPECT_NE(table.admit("10.0.0.2").id, 0u);
    table.forget(first);
    EXPECT_NE(table.admit("10.0.0.1").id, 0u);
    EXPECT_EQ(table.admit("10.0.0.1").id, 0u);
}

} // namespace
} // namespace orvane::service
