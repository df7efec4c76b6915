// What the service stores: it survives restarts and kill -9, and holds no secret in clear.
#include "service_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

namespace orvane::service::testing {
namespace {

// Reads in binary mode, so the search sees the bytes as they lie on disk. A file that cannot be
// opened yields an empty string.
std::string file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string holding_body(const std::string& symbol) {
    return nlohmann::json{{"symbol", symbol},
                          {"shares", 2},
                          {"costBasis", 3.5},
                          {"purchasedAt", "2024-05-01T00:00:00.000Z"}}
        .dump();
}

// Member order matters: m_database is built from m_dir's path, so m_dir must be declared first.
// Destruction runs the other way, so the database goes before the folder. GoogleTest builds a new
// fixture for each test, so no test sees another's data.
class PersistenceTest : public BackendTest {
  protected:
    TempDir m_dir;
    TestDatabase m_database{GetParam(), m_dir.path() / "data"};
};

TEST_P(PersistenceTest, DataAndTokensSurviveARestart) {
    const auto& dir = m_dir;
    std::string token;
    {
        ServiceProcess service(dir.path() / "data", m_database.service_args());
        auto http = service.client();
        token = register_account(http, "pat@example.com", "pats password");
        // A failed ASSERT returns from the test at once; the destructor of `service` then kills
        // the child, so no server is left behind.
        ASSERT_EQ(post_json(http, "/api/watchlist/items", R"({"symbol":"SPY"})", token).status,
                  200);
        ASSERT_EQ(post_json(http, "/api/portfolio/holdings", holding_body("QQQ"), token).status,
                  201);
        // stop() yields -1 for a signal death, so 0 shows that the service handled SIGTERM and
        // exited by itself.
        EXPECT_EQ(service.stop(SIGTERM), 0);
    }
    // A clean close checkpoints the write-ahead log into the database and removes it.
    if (GetParam() == Backend::sqlite) {
        // Checked before the second service starts, since opening the database again can create a
        // new log file.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "orvane.db-wal"));
    }
    // The same folder and the same database arguments lead the new process to the data of the
    // first one. It listens on a new port, so the old client cannot be reused.
    ServiceProcess service(dir.path() / "data", m_database.service_args());
    auto http = service.client();
    EXPECT_EQ(get_json(http, "/api/auth/me", token).body["user"]["email"], "pat@example.com");
    EXPECT_EQ(get_json(http, "/api/watchlist/items", token).body["items"][0]["symbol"], "SPY");
    EXPECT_EQ(get_json(http, "/api/portfolio/holdings", token).body["holdings"][0]["symbol"],
              "QQQ");
    // The checks above use the token from before the restart; this one shows that the stored
    // password can still be verified too.
    EXPECT_EQ(post_json(http, "/api/auth/token",
                        R"({"email":"pat@example.com","password":"pats password"})")
                  .status,
              200);
}

TEST_P(PersistenceTest, AnAcknowledgedWriteSurvivesKillDashNine) {
    const auto& dir = m_dir;
    std::string token;
    {
        ServiceProcess service(dir.path() / "data", m_database.service_args());
        auto http = service.client();
        token = register_account(http, "kim@example.com", "kims password");
        ASSERT_EQ(post_json(http, "/api/portfolio/holdings", holding_body("IWM"), token).status,
                  201);
        ASSERT_EQ(post_json(http, "/api/watchlist/items", R"({"symbol":"DIA"})", token).status,
                  200);
        // Both writes were answered before this, so they must already be stored; SIGKILL leaves
        // the process no moment to flush or close anything. The result is not checked, as a killed
        // process has no exit code.
        service.stop(SIGKILL);
    }
    ServiceProcess service(dir.path() / "data", m_database.service_args());
    auto http = service.client();
    EXPECT_EQ(get_json(http, "/api/auth/me", token).status, 200);
    // Exactly one: the holding was neither lost nor applied twice when the storage was opened
    // again.
    EXPECT_EQ(get_json(http, "/api/portfolio/holdings", token).body["holdings"].size(), 1u);
    EXPECT_EQ(get_json(http, "/api/watchlist/items", token).body["items"][0]["symbol"], "DIA");
}

TEST(Persistence, NoPasswordOrTokenInClearInTheDataFolderOrLog) {
    TempDir dir;
    // An unusual string, so a match can only come from this test. It has only letters, digits and
    // '-', so it can stand in a query string unescaped and would show up in a log letter for
    // letter.
    const std::string password = "Unmistakable-Passw0rd";
    ServiceProcess service(dir.path() / "data");
    auto http = service.client();
    const auto registered =
        post_json(http, "/api/register",
                  nlohmann::json{{"email", "sam@example.com"}, {"password", password}}.dump());
    ASSERT_EQ(registered.status, 201);
    const std::string token = registered.body["token"];
    const auto signed_in =
        post_json(http, "/api/auth/token",
                  nlohmann::json{{"email", "sam@example.com"}, {"password", password}}.dump());
    const std::string second_token = signed_in.body["token"];
    // Secrets in places a careless log would write: the query string and headers.
    get_json(http, "/api/auth/me?token=" + token, token);
    // The answers to these two requests do not matter, only what they leave in the files.
    delete_json(http, "/api/watchlist/items?symbol=" + password, second_token);

    // Read the files while the service runs (the WAL still holds the writes) and after it stops.
    for (int pass = 0; pass < 2; ++pass) {
        // Walks the parent folder, not just "data", because ServiceProcess writes its log beside
        // it as data.log.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (!entry.is_regular_file())
                continue;
            const auto bytes = file_bytes(entry.path());
            EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(token), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(second_token), std::string::npos) << entry.path();
        }
        if (pass == 0) {
            // Stopping between the passes lets the second one read the files as the service left
            // them at exit.
            ASSERT_EQ(service.stop(SIGTERM), 0);
        }
    }

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir.path() / "data" / "orvane.db").c_str(), &raw,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db.get(), "SELECT password_hash FROM users", -1, &statement, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // rfind with position 0 can only match at the start, so 0 means "begins with". The text
    // belongs to the statement, so it is copied before the finalize below.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                  .rfind("$argon2id$", 0),
              0u);
    // Each statement is finalized before db goes out of scope: sqlite3_close refuses with
    // SQLITE_BUSY while one is still open.
    sqlite3_finalize(statement);
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "PRAGMA journal_mode", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // WAL mode is recorded in the database file, so this separate connection sees what the service
    // set.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
}

ORVANE_ON_BOTH_BACKENDS(PersistenceTest);

} // namespace
} // namespace orvane::service::testing
