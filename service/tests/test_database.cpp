/*
 * Gives a PostgreSQL test its own database, while a SQLite test gets a file path. The constructor
 * makes up a name, creates the database over a brief connection to the test server and derives its
 * URI from the server's. target() and service_args() then hand that URI to the test process and to
 * the service. The name doubles as the record of what to clean up: it stays empty for SQLite and
 * when there is no server, and the destructor then does nothing.
 */
#include "test_database.h"

#include "db/postgres_connection.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace orvane::service::testing {

std::optional<std::string> test_postgres_url() {
    const char* url = std::getenv("ORVANE_TEST_POSTGRES_URL");
    if (!url || !*url)
        return std::nullopt;
    return std::string(url);
}

std::string with_database_name(const std::string& server_url, const std::string& name) {
    const auto authority = server_url.find("://");
    if (authority == std::string::npos)
        throw std::invalid_argument("not a URI: " + server_url);
    const auto query = server_url.find('?', authority + 3);
    const auto path = std::min(server_url.find('/', authority + 3), query);
    const auto head = server_url.substr(0, path);
    const auto tail = query == std::string::npos ? "" : server_url.substr(query);
    return head + "/" + name + tail;
}

void run_on_test_server(const std::string& sql) {
    const auto url = test_postgres_url();
    if (!url)
        throw std::runtime_error("no test server: ORVANE_TEST_POSTGRES_URL is not set");
    db::PostgresConnection admin(*url);
    admin.execute(sql);
}

namespace {

// Unique among the test processes that share the server.
std::string fresh_database_name() {
    // The counter separates databases within one process, the process id separates processes, and
    // the random part covers an id used again while an old database remains.
    static std::atomic<int> counter = 0;
    std::random_device random;
    return "orvane_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" +
           std::to_string(random() % 1000000);
}

} // namespace

TestDatabase::TestDatabase(Backend backend, std::filesystem::path data_dir)
    : m_backend(backend), m_data_dir(std::move(data_dir)) {
    if (m_backend != Backend::postgresql)
        return;
    // Without a server the test is skipped before it uses the database.
    const auto server = test_postgres_url();
    if (!server)
        return;
    m_name = fresh_database_name();
    run_on_test_server("CREATE DATABASE " + m_name);
    m_url = with_database_name(*server, m_name);
}

TestDatabase::~TestDatabase() {
    if (m_name.empty())
        return;
    try {
        // FORCE ends the sessions of a service the test left running.
        run_on_test_server("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The sandbox removes the whole server at the end anyway.
    }
}

db::DatabaseTarget TestDatabase::target() const {
    if (m_backend == Backend::postgresql)
        return db::DatabaseTarget{db::Dialect::postgresql, {}, m_url};
    std::filesystem::create_directories(m_data_dir);
    return db::DatabaseTarget::sqlite(m_data_dir / "orvane.db");
}

std::vector<std::string> TestDatabase::service_args() const {
    if (m_backend == Backend::postgresql)
        return {"--database", m_url};
    return {};
}

void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::postgresql ? "postgresql" : "sqlite");
}

} // namespace orvane::service::testing
