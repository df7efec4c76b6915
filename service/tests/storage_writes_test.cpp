// Writes through the one writer: grouped commits that undo a failed job alone, holding ids
// that are never handed out twice (also in a database from before that rule), concurrent
// writers that all land, and database files that only their owner can read.
#include "db/database.h"
#include "db/migrations.h"
#include "db/sqlite_connection.h"
#include "lists/holdings.h"
#include "lists/watchlists.h"
#include "service_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace orvane::service::testing {
namespace {

std::int64_t count_rows(db::Database& database, const std::string& table) {
    auto connection = database.acquire();
    auto select = connection->prepare("SELECT count(*) FROM " + table);
    EXPECT_TRUE(select.step());
    return select.column_int(0);
}

std::int64_t add_user(db::Database& database, const std::string& email) {
    return database.write([&](db::Connection& connection) {
        auto insert = connection.prepare(
            "INSERT INTO users (email, password_hash, created_at) VALUES (?, 'x', 0) RETURNING id");
        insert.bind_all(std::string_view(email));
        EXPECT_TRUE(insert.step());
        const auto id = insert.column_int(0);
        insert.run();
        return id;
    });
}

// The account's default watchlist, as registration makes it.
std::int64_t add_default_list(db::Database& database, std::int64_t user) {
    return database.write([&](db::Connection& connection) {
        return lists::insert_default_watchlist(connection, user, 0);
    });
}

lists::NewHolding holding(const std::string& symbol) {
    return {symbol, 1, 2, "2024-05-01T00:00:00.000Z", std::nullopt};
}

// The tests that hold on either backend.
class StorageWritesTest : public BackendTest {
  protected:
    TempDir m_dir;
    TestDatabase m_database{GetParam(), m_dir.path() / "data"};
};

TEST_P(StorageWritesTest, AFailingJobIsUndoneAloneWhileItsGroupCommits) {
    db::Database database(m_database.target());
    const auto user = add_user(database, "w@example.com");
    const auto list = add_default_list(database, user);
    // Many writers at once, so that jobs share groups; every third one fails half-way.
    std::vector<std::thread> writers;
    std::atomic<int> failures = 0;
    for (int i = 0; i < 60; ++i) {
        writers.emplace_back([&, i] {
            try {
                database.write([&](db::Connection& connection) {
                    auto insert = connection.prepare(
                        "INSERT INTO watchlist_items (list_id, symbol, added_at) VALUES (?, ?, 0)");
                    insert.bind_all(list, std::string_view("S" + std::to_string(i)));
                    insert.run();
                    if (i % 3 == 0)
                        throw std::runtime_error("refused after its insert");
                });
            } catch (const std::runtime_error&) {
                ++failures;
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(failures, 20);
    EXPECT_EQ(count_rows(database, "watchlist_items"), 40);
    // A failed statement (a foreign key) is one more failing job, not a lost writer.
    EXPECT_THROW(database.write([](db::Connection& connection) {
        connection.execute("INSERT INTO watchlist_items (list_id, symbol, added_at) "
                           "VALUES (9999, 'X', 0)");
    }),
                 db::StorageError);
    EXPECT_EQ(add_user(database, "after@example.com"), user + 1);
}

TEST_P(StorageWritesTest, HoldingIdsAreNeverReusedAfterADelete) {
    db::Database database(m_database.target());
    lists::Holdings holdings(database);
    const auto user = add_user(database, "h@example.com");
    const auto first = holdings.add(user, holding("AAPL")).value();
    const auto last = holdings.add(user, holding("MSFT")).value();
    ASSERT_TRUE(holdings.remove(user, last.id));
    const auto next = holdings.add(user, holding("NVDA")).value();
    EXPECT_GT(next.id, last.id);
    // A retried delete of the removed id removes nothing else.
    EXPECT_FALSE(holdings.remove(user, last.id));
    EXPECT_EQ(holdings.list(user).size(), 2u);
    EXPECT_TRUE(holdings.remove(user, first.id));
}

TEST(HoldingIds, AnOlderDatabaseKeepsItsRowsAndStopsReusingIds) {
    TempDir dir;
    const auto file = dir.path() / "orvane.db";
    std::int64_t user = 0;
    {
        // The schema as it was before holding ids were made unique for ever.
        db::SqliteConnection old(file);
        old.execute("PRAGMA journal_mode = WAL");
        const auto& all = db::embedded_migrations();
        db::apply_migrations(old, {all.begin(), all.begin() + 1});
        old.execute(
            "INSERT INTO users (email, password_hash, created_at) VALUES ('o@x.co', 'x', 0);"
            "INSERT INTO holdings (id, user_id, symbol, shares, cost_basis, purchased_at, "
            "notes, created_at) VALUES (3, 1, 'AAPL', 1, 2, '2024-05-01', 'kept', 7),"
            "(8, 1, 'MSFT', 1, 2, '2024-05-01', NULL, 7)");
        user = 1;
    }
    db::Database database(file);
    lists::Holdings holdings(database);
    const auto kept = holdings.list(user);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, 3);
    EXPECT_EQ(kept[0].notes, "kept");
    EXPECT_EQ(kept[1].id, 8);
    ASSERT_TRUE(holdings.remove(user, 8));
    EXPECT_EQ(holdings.add(user, holding("NVDA")).value().id, 9);
}

TEST_P(StorageWritesTest, ConcurrentHoldingInsertsAllLandWithDistinctIds) {
    ServiceProcess service(m_dir.path() / "data", m_database.service_args());
    auto setup = service.client();
    const auto token = register_account(setup, "many@example.com", "many password");
    ASSERT_FALSE(token.empty());
    const auto body = nlohmann::json{{"symbol", "SPY"},
                                     {"shares", 1},
                                     {"costBasis", 2},
                                     {"purchasedAt", "2024-05-01T00:00:00.000Z"}}
                          .dump();
    std::vector<std::thread> clients;
    std::vector<std::vector<std::int64_t>> ids(64);
    std::atomic<int> refused = 0;
    for (std::size_t c = 0; c < ids.size(); ++c) {
        clients.emplace_back([&, c] {
            auto http = service.client();
            for (int i = 0; i < 10; ++i) {
                const auto added = post_json(http, "/api/portfolio/holdings", body, token);
                if (added.status != 201)
                    ++refused;
                else
                    ids[c].push_back(added.body["holding"]["id"]);
            }
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(refused, 0);
    std::set<std::int64_t> distinct;
    for (const auto& some : ids)
        distinct.insert(some.begin(), some.end());
    EXPECT_EQ(distinct.size(), 640u);
    EXPECT_EQ(get_json(setup, "/api/portfolio/holdings", token).body["holdings"].size(), 640u);
}

TEST(StorageWrites, DatabaseFilesAreOwnerOnlyInAnExistingOpenFolder) {
    TempDir dir;
    const auto folder = dir.path() / "data";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
    const auto old_umask = ::umask(0022);
    {
        ServiceProcess service(folder);
        auto http = service.client();
        ASSERT_FALSE(register_account(http, "m@example.com", "mode password").empty());
        for (const char* name : {"orvane.db", "orvane.db-wal", "orvane.db-shm"}) {
            struct stat info {};
            ASSERT_EQ(::stat((folder / name).c_str(), &info), 0) << name;
            EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
        }
        service.stop(SIGTERM);
    }
    // A database left readable by an older version is narrowed when it is opened.
    ::chmod((folder / "orvane.db").c_str(), 0644);
    ServiceProcess again(folder);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "orvane.db").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::umask(old_umask);
}

ORVANE_ON_BOTH_BACKENDS(StorageWritesTest);

} // namespace
} // namespace orvane::service::testing
