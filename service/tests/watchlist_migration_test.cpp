// A database from before named watchlists: opened by this version, every account has its
// default list and every item is in it, with its id, order and added time.
#include "db/database.h"
#include "db/migrations.h"
#include "lists/watchlists.h"
#include "service_process.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace orvane::service::testing {
namespace {

using Row = std::tuple<std::int64_t, std::int64_t, std::string, std::int64_t>;

// The schema as it was when each account had one list, with items of two accounts added in
// turns (ids interleave) and a third account without any.
void write_single_list_database(const db::DatabaseTarget& target) {
    const auto old = db::open_connection(target);
    const bool postgres = target.dialect == db::Dialect::postgresql;
    if (!postgres)
        old->execute("PRAGMA journal_mode = WAL");
    const auto& all = db::embedded_migrations();
    db::apply_migrations(*old, {all.begin(), all.begin() + 2});
    // Ids given as they were handed out (PostgreSQL's identity columns must be told so).
    const std::string given = postgres ? " OVERRIDING SYSTEM VALUE" : "";
    old->execute("INSERT INTO users (id, email, password_hash, created_at)" + given +
                 " VALUES (1, 'ann@x.co', 'x', 100), (2, 'ben@x.co', 'x', 200), "
                 "(3, 'cy@x.co', 'x', 300);"
                 "INSERT INTO watchlist_items (id, user_id, symbol, added_at)" +
                 given +
                 " VALUES (2, 1, 'MSFT', 1002), (3, 2, 'MSFT', 1003), (5, 1, 'AAPL', 1005),"
                 "(8, 2, '^GSPC', 1008), (13, 1, 'BRK.B', 1013)");
    if (postgres) {
        old->execute("SELECT setval(pg_get_serial_sequence('users', 'id'), 3);"
                     "SELECT setval(pg_get_serial_sequence('watchlist_items', 'id'), 13)");
    }
}

class WatchlistMigration : public BackendTest {
  protected:
    TempDir m_dir;
    TestDatabase m_database{GetParam(), m_dir.path() / "data"};
};

TEST_P(WatchlistMigration, EveryItemLandsInItsAccountsDefaultListWithItsIdKept) {
    const auto target = m_database.target();
    write_single_list_database(target);

    db::Database database(target);
    lists::Watchlists watchlists(database);
    std::vector<std::int64_t> default_ids;
    for (const std::int64_t user : {1, 2, 3}) {
        const auto lists = watchlists.lists(user);
        ASSERT_EQ(lists.size(), 1u) << user;
        EXPECT_EQ(lists[0].name, "Watchlist");
        EXPECT_EQ(lists[0].position, 0);
        EXPECT_TRUE(lists[0].is_default);
        default_ids.push_back(lists[0].id);
    }

    std::vector<Row> rows;
    {
        auto connection = database.acquire();
        auto select =
            connection->prepare("SELECT id, list_id, symbol, added_at FROM watchlist_items "
                                "ORDER BY id");
        while (select.step())
            rows.emplace_back(select.column_int(0), select.column_int(1), select.column_text(2),
                              select.column_int(3));
        connection->begin_migration();
        EXPECT_EQ(connection->schema_version(),
                  static_cast<std::int64_t>(db::embedded_migrations().size()));
        connection->execute("ROLLBACK");
    }
    const auto ann = default_ids[0];
    const auto ben = default_ids[1];
    EXPECT_EQ(rows, (std::vector<Row>{{2, ann, "MSFT", 1002},
                                      {3, ben, "MSFT", 1003},
                                      {5, ann, "AAPL", 1005},
                                      {8, ben, "^GSPC", 1008},
                                      {13, ann, "BRK.B", 1013}}));

    // The single-list view of each account is what it was, in the same order.
    const auto symbols = [&](std::int64_t user) {
        std::vector<std::string> result;
        const auto items = watchlists.items(user, lists::ListRef::default_list());
        for (const auto& item : items.value())
            result.push_back(item.symbol);
        return result;
    };
    EXPECT_EQ(symbols(1), (std::vector<std::string>{"MSFT", "AAPL", "BRK.B"}));
    EXPECT_EQ(symbols(2), (std::vector<std::string>{"MSFT", "^GSPC"}));
    EXPECT_TRUE(symbols(3).empty());

    // The migrated lists take new lists and items like any other.
    const auto ideas = watchlists.create(1, "Ideas");
    ASSERT_TRUE(ideas) << ideas.error().message;
    EXPECT_EQ(ideas->position, 1);
    ASSERT_TRUE(watchlists.add_item(1, lists::ListRef::by_id(ideas->id), "AAPL"));
    ASSERT_TRUE(watchlists.add_item(1, lists::ListRef::default_list(), "NVDA"));
    EXPECT_EQ(symbols(1), (std::vector<std::string>{"MSFT", "AAPL", "BRK.B", "NVDA"}));
    EXPECT_FALSE(watchlists.create(1, "watchlist"));
}

ORVANE_ON_BOTH_BACKENDS(WatchlistMigration);

} // namespace
} // namespace orvane::service::testing
