// The two storage backends: the SQL form both read, the --database URI and its password,
// and what only a database server shared by instances brings (migrating together, losing
// the link, refusing writes).
#include "db/database.h"
#include "db/database_url.h"
#include "db/migrations.h"
#include "db/placeholders.h"
#include "service_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvane::service::testing {
namespace {

TEST(StorageSeam, ParameterMarksAreNumberedOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* numbered;
    };
    const Case cases[] = {
        {"SELECT 1", "SELECT 1"},
        {"INSERT INTO t VALUES (?, ?, ?)", "INSERT INTO t VALUES ($1, $2, $3)"},
        {"WHERE a = ?1 AND b < ?1 - ?2", "WHERE a = $1 AND b < $1 - $2"},
        {"SELECT '?', \"?\", ? -- is it?\n, ?", "SELECT '?', \"?\", $1 -- is it?\n, $2"},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1"},
        {"SELECT 'unterminated ?", "SELECT 'unterminated ?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::to_numbered_parameters(c.sql), c.numbered) << c.sql;
}

TEST(StorageSeam, DatabaseUrisAndTheirPasswords) {
    struct Case {
        const char* given;
        bool postgres; // else SQLite, or refused when shown is nullptr
        const char* shown;
    };
    const Case cases[] = {
        {"sqlite:/var/lib/orvane/orvane.db", false, "sqlite:/var/lib/orvane/orvane.db"},
        {"postgresql:///orvane?host=/tmp/sock", true, "postgresql:///orvane?host=/tmp/sock"},
        {"postgresql://ann:s3cret@db.example.com:5433/orvane", true,
         "postgresql://ann:***@db.example.com:5433/orvane"},
        {"postgres://ann:p@ss@db/orvane", true, "postgres://ann:***@db/orvane"},
        {"postgresql://ann@db/orvane?sslmode=require&password=s3cret&connect_timeout=5", true,
         "postgresql://ann@db/orvane?sslmode=require&password=***&connect_timeout=5"},
        {"postgresql://ann:s3cret@/orvane?password=other", true,
         "postgresql://ann:***@/orvane?password=***"},
        {"sqlite:", false, nullptr},
        {"mysql://ann:s3cret@db/orvane", false, nullptr},
        {"/var/lib/orvane/orvane.db", false, nullptr},
    };
    for (const auto& c : cases) {
        const auto target = db::parse_database_url(c.given);
        if (!c.shown) {
            ASSERT_FALSE(target) << c.given;
            EXPECT_EQ(target.error().message.find("s3cret"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(target) << c.given;
        EXPECT_EQ(target->dialect == db::Dialect::postgresql, c.postgres) << c.given;
        EXPECT_EQ(target->shown(), c.shown);
        if (c.postgres) {
            EXPECT_EQ(target->conninfo, c.given);
        }
    }
}

TEST(StorageSeam, AnUnreachableServerStopsTheStartWithoutShowingThePassword) {
    TempDir dir;
    const auto result = run_service_command(
        {"--listen", "127.0.0.1:0", "--database",
         "postgresql://orvane:Hidden-Passw0rd@/orvane?host=" + (dir.path() / "none").string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find("cannot connect to PostgreSQL"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Hidden-Passw0rd"), std::string::npos) << result.output;
}

class PostgresBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test_postgres_url())
            GTEST_SKIP() << "ORVANE_TEST_POSTGRES_URL is not set (scripts/pg-sandbox sets it)";
        m_database.emplace(Backend::postgresql, m_dir.path() / "data");
    }

    // Ends every session of the test's database, as a server restart or failover does.
    void cut_sessions() const {
        run_on_test_server("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                           "datname = '" +
                           m_database->name() + "' AND pid <> pg_backend_pid()");
    }

    TempDir m_dir;
    std::optional<TestDatabase> m_database;
};

TEST_F(PostgresBackendTest, InstancesStartingTogetherMigrateOnce) {
    constexpr int kInstances = 6;
    std::atomic<int> opened = 0;
    std::vector<std::string> failures(kInstances);
    std::vector<std::thread> instances;
    for (int i = 0; i < kInstances; ++i) {
        instances.emplace_back([&, i] {
            try {
                db::Database database(m_database->target());
                ++opened;
            } catch (const db::StorageError& error) {
                failures[static_cast<std::size_t>(i)] = error.what();
            }
        });
    }
    for (auto& instance : instances)
        instance.join();
    EXPECT_EQ(opened, kInstances) << failures[0] << failures[1] << failures[2];
    const auto connection = db::open_connection(m_database->target());
    connection->begin_migration();
    EXPECT_EQ(connection->schema_version(),
              static_cast<std::int64_t>(db::embedded_migrations().size()));
    connection->execute("ROLLBACK");
}

TEST_F(PostgresBackendTest, LostSessionsAreDialledAgainAndRefusedWritesAnswer503) {
    ServiceProcess service(m_dir.path() / "data", m_database->service_args());
    auto http = service.client();
    const auto token = register_account(http, "lost@example.com", "lost password");
    ASSERT_FALSE(token.empty());
    const auto holding = [](const char* symbol) {
        return nlohmann::json{{"symbol", symbol},
                              {"shares", 1},
                              {"costBasis", 2},
                              {"purchasedAt", "2024-05-01T00:00:00.000Z"}}
            .dump();
    };
    const auto held = [&] {
        return get_json(http, "/api/portfolio/holdings", token).body["holdings"].size();
    };
    ASSERT_EQ(post_json(http, "/api/portfolio/holdings", holding("AAA"), token).status, 201);

    // Every session cut: the next read and the next write dial again and succeed.
    cut_sessions();
    EXPECT_EQ(get_json(http, "/api/auth/me", token).status, 200);
    cut_sessions();
    EXPECT_EQ(post_json(http, "/api/portfolio/holdings", holding("BBB"), token).status, 201);
    EXPECT_EQ(held(), 2u);

    // A server that refuses writes: each write answers 503 and stores nothing.
    run_on_test_server("ALTER DATABASE " + m_database->name() +
                       " SET default_transaction_read_only = on");
    cut_sessions();
    const auto refused = post_json(http, "/api/portfolio/holdings", holding("CCC"), token);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body.value("error", ""), "Storage is unavailable; try again");
    EXPECT_EQ(post_json(http, "/api/watchlist/items", R"({"symbol":"DDD"})", token).status, 503);
    EXPECT_EQ(held(), 2u);

    run_on_test_server("ALTER DATABASE " + m_database->name() +
                       " RESET default_transaction_read_only");
    cut_sessions();
    EXPECT_EQ(post_json(http, "/api/portfolio/holdings", holding("EEE"), token).status, 201);
    EXPECT_EQ(held(), 3u);
}

TEST_F(PostgresBackendTest, TextWithANulByteIsRefusedWholeNotStoredCutShort) {
    ServiceProcess service(m_dir.path() / "data", m_database->service_args());
    auto http = service.client();
    const auto token = register_account(http, "nul@example.com", "nul password");
    const auto body = nlohmann::json{{"symbol", "SPY"},
                                     {"shares", 1},
                                     {"costBasis", 2},
                                     {"purchasedAt", "2024-05-01T00:00:00.000Z"},
                                     {"notes", std::string("before\0after", 12)}}
                          .dump();
    EXPECT_EQ(post_json(http, "/api/portfolio/holdings", body, token).status, 503);
    EXPECT_EQ(get_json(http, "/api/portfolio/holdings", token).body["holdings"].size(), 0u);
}

TEST_F(PostgresBackendTest, ThePasswordOfTheUriNeverReachesTheLog) {
    // The sandbox's server trusts its socket, so any password is accepted and ignored.
    const std::string password = "Unmistakable-Db-Passw0rd";
    const auto url = m_database->url() + "&password=" + password;
    {
        ServiceProcess service(m_dir.path() / "data", {"--database", url});
        auto http = service.client();
        ASSERT_FALSE(register_account(http, "pw@example.com", "pw password").empty());
        cut_sessions();
        EXPECT_EQ(get_json(http, "/api/portfolio/holdings", "not a token").status, 401);
        const auto log = service.log();
        EXPECT_NE(log.find("password=***"), std::string::npos) << log;
        EXPECT_EQ(log.find(password), std::string::npos) << log;
    }
}

} // namespace
} // namespace orvane::service::testing
