#pragma once
// Test support: the storage backends the store and HTTP suites run against. SQLite is a
// file in the test's data folder; PostgreSQL is a database of its own, created for the test
// on the server that ORVANE_TEST_POSTGRES_URL names (scripts/pg-sandbox starts one) and
// dropped afterwards. Without that URL the PostgreSQL variants are skipped.
#include "db/database_url.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::service::testing {

enum class Backend { sqlite, postgresql };
void PrintTo(Backend backend, std::ostream* out);

// The URI of the test server, when there is one.
std::optional<std::string> test_postgres_url();

// The URI of another database on the server of `server_url` (its path replaced).
std::string with_database_name(const std::string& server_url, const std::string& name);

// Runs SQL on the test server's administrative database.
void run_on_test_server(const std::string& sql);

class TestDatabase {
  public:
    // data_dir: the test's data folder, which holds the SQLite file.
    TestDatabase(Backend backend, std::filesystem::path data_dir);
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase();

    Backend backend() const { return m_backend; }
    // The database for db::Database in the test process (the folder is created).
    db::DatabaseTarget target() const;
    // What to add to the service's command line: nothing for SQLite (the data folder's
    // file), --database URI for PostgreSQL.
    std::vector<std::string> service_args() const;
    // The PostgreSQL database's name (empty for SQLite).
    const std::string& name() const { return m_name; }
    const std::string& url() const { return m_url; }

  private:
    Backend m_backend;
    std::filesystem::path m_data_dir;
    std::string m_name;
    std::string m_url;
};

// A value-parametrised suite over both backends; its PostgreSQL half is skipped without a
// test server. Suites that use it instantiate it with ORVANE_ON_BOTH_BACKENDS.
class BackendTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::postgresql && !test_postgres_url())
            GTEST_SKIP() << "ORVANE_TEST_POSTGRES_URL is not set (scripts/pg-sandbox sets it)";
    }
};

} // namespace orvane::service::testing

// Sqlite/Suite.Test/0 and Postgres/Suite.Test/0: one suite each, so that a suite's shared
// service serves every test of its backend.
#define ORVANE_ON_BOTH_BACKENDS(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(Sqlite, Suite,                                                        \
                             ::testing::Values(::orvane::service::testing::Backend::sqlite));      \
    INSTANTIATE_TEST_SUITE_P(Postgres, Suite,                                                      \
                             ::testing::Values(::orvane::service::testing::Backend::postgresql))
