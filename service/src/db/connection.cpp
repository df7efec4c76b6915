#include "db/connection.h"

namespace orvane::service::db {

namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void check(int rc, sqlite3* db, std::string_view what) {
    if (rc != SQLITE_OK)
        fail(db, what);
}

constexpr int kBusyTimeoutMs = 5000;

} // namespace

Statement::Statement(Handle statement, Connection& owner, std::string sql)
    : m_handle(std::move(statement)), m_statement(m_handle.get()), m_db(owner.handle()),
      m_owner(owner), m_sql(std::move(sql)) {}

Statement::~Statement() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_owner.give_back(std::move(m_sql), std::move(m_handle));
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(m_statement, index, value), m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(sqlite3_bind_double(m_statement, index, value), m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    check(sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8),
          m_db, "bind");
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
    if (text)
        return bind(index, std::string_view(*text));
    check(sqlite3_bind_null(m_statement, index), m_db, "bind");
    return *this;
}

Statement& Statement::bind_blob(int index, const void* data, std::size_t size) {
    check(sqlite3_bind_blob64(m_statement, index, data, size, SQLITE_TRANSIENT), m_db, "bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, "step");
}

void Statement::run() {
    while (step()) {
    }
}

std::int64_t Statement::column_int(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double Statement::column_double(int column) const {
    return sqlite3_column_double(m_statement, column);
}

std::string Statement::column_text(int column) const {
    const auto* text = sqlite3_column_text(m_statement, column);
    if (!text)
        return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::optional<std::string> Statement::column_optional_text(int column) const {
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return std::nullopt;
    return column_text(column);
}

Connection::Connection(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    m_db.reset(raw);
    if (rc != SQLITE_OK)
        fail(raw, "cannot open " + file.string());
    check(sqlite3_extended_result_codes(raw, 1), raw, "extended result codes");
    check(sqlite3_busy_timeout(raw, kBusyTimeoutMs), raw, "busy timeout");
    // FULL: every commit is on disk before the answer goes out, so an acknowledged write
    // survives a kill of the process and a loss of power alike.
    execute("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;");
}

void Connection::execute(std::string_view sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db.get(), std::string(sql).c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw StorageError("sql: " + text);
    }
}

Statement Connection::prepare(const std::string& sql) {
    if (auto found = m_idle_statements.find(sql); found != m_idle_statements.end()) {
        auto statement = std::move(found->second);
        m_idle_statements.erase(found);
        return Statement(std::move(statement), *this, sql);
    }
    sqlite3_stmt* raw = nullptr;
    check(sqlite3_prepare_v3(m_db.get(), sql.c_str(), static_cast<int>(sql.size()),
                             SQLITE_PREPARE_PERSISTENT, &raw, nullptr),
          m_db.get(), "prepare");
    return Statement(Statement::Handle(raw), *this, sql);
}

void Connection::give_back(std::string sql, Statement::Handle statement) {
    // A failed insert leaves the statement to be finalised instead of kept.
    try {
        m_idle_statements.emplace(std::move(sql), std::move(statement));
    } catch (const std::bad_alloc&) {
    }
}

std::int64_t Connection::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(m_db.get());
}

int Connection::changes() const {
    return sqlite3_changes(m_db.get());
}

bool Connection::in_transaction() const {
    return sqlite3_get_autocommit(m_db.get()) == 0;
}

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    m_connection.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    try {
        m_connection.execute("ROLLBACK");
    } catch (const StorageError&) {
        // A failed statement may already have rolled the transaction back.
    }
}

void Transaction::commit() {
    m_connection.execute("COMMIT");
    m_open = false;
}

} // namespace orvane::service::db
