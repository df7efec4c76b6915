/*
 * Runs SQL on one SQLite file and turns failing result codes into StorageError. prepare() takes an
 * idle statement with the same SQL text or compiles a new one, and the query built around it owns
 * it until its destructor passes it to give_back(). A lent statement is out of the cache, so two
 * live queries with equal text hold separate statements. A query keeps a reference to its
 * connection and must be destroyed before it. The handle is opened without SQLite's own mutex and
 * nothing here locks, so two threads must not use one connection at once.
 */
#include "db/sqlite_connection.h"

namespace orvane::service::db {

namespace {

// Call this before anything else uses the handle, since sqlite3_errmsg describes the latest call.
// A null handle means SQLite could not allocate the connection, so there is no message to ask for.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void check(int rc, sqlite3* db, std::string_view what) {
    if (rc != SQLITE_OK)
        fail(db, what);
}

// How long SQLite retries a locked database before the call gives up with a busy error: 5000 ms is
// 5 seconds.
constexpr int kBusyTimeoutMs = 5000;

// A prepared statement lent to one query; reset and handed back to its connection's cache
// when the query is destroyed.
class SqliteQuery final : public Query {
  public:
    SqliteQuery(SqliteStatementHandle statement, SqliteConnection& owner, std::string sql)
        : m_handle(std::move(statement)), m_statement(m_handle.get()), m_db(owner.handle()),
          m_owner(owner), m_sql(std::move(sql)) {}
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;
    ~SqliteQuery() override {
        // The result is ignored because sqlite3_reset repeats the error of the last step, which
        // step() has already thrown.
        sqlite3_reset(m_statement);
        // A reset keeps the bound values; uncleared, they would show up in the next query that
        // leaves a parameter unbound.
        sqlite3_clear_bindings(m_statement);
        m_owner.give_back(std::move(m_sql), std::move(m_handle));
    }

    void bind_int(int index, std::int64_t value) override {
        check(sqlite3_bind_int64(m_statement, index, value), m_db, "bind");
    }
    void bind_double(int index, double value) override {
        check(sqlite3_bind_double(m_statement, index, value), m_db, "bind");
    }
    void bind_text(int index, std::string_view text) override {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before step()
        // runs. Parameter indexes start at 1, column indexes at 0.
        check(sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8),
              m_db, "bind");
    }
    void bind_null(int index) override {
        check(sqlite3_bind_null(m_statement, index), m_db, "bind");
    }
    void bind_blob(int index, const void* data, std::size_t size) override {
        check(sqlite3_bind_blob64(m_statement, index, data, size, SQLITE_TRANSIENT), m_db, "bind");
    }

    bool step() override {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, "step");
    }

    bool column_is_null(int column) const override {
        // The only way here to tell NULL from a real 0 or empty text, which the column readers
        // return for both.
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    std::int64_t column_int(int column) const override {
        return sqlite3_column_int64(m_statement, column);
    }
    double column_double(int column) const override {
        return sqlite3_column_double(m_statement, column);
    }
    std::string column_text(int column) const override {
        const auto* text = sqlite3_column_text(m_statement, column);
        if (!text)
            return {};
        // The length is asked for after the text, because reading the text may convert the value
        // and change its byte count. Passing it keeps any NUL bytes inside the text.
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
    }

  private:
    // Must stay declared before m_statement, which is initialised from it.
    SqliteStatementHandle m_handle;
    sqlite3_stmt* m_statement;
    sqlite3* m_db;
    SqliteConnection& m_owner;
    std::string m_sql;
};

} // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is checked, since a failed open usually still yields a handle that
    // has to be closed. fail() reads its message before unwinding closes it.
    m_db.reset(raw);
    if (rc != SQLITE_OK)
        fail(raw, "cannot open " + file.string());
    check(sqlite3_extended_result_codes(raw, 1), raw, "extended result codes");
    check(sqlite3_busy_timeout(raw, kBusyTimeoutMs), raw, "busy timeout");
    // FULL: every commit is on disk before the answer goes out, so an acknowledged write
    // survives a kill of the process and a loss of power alike.
    execute("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;");
}

void SqliteConnection::execute(std::string_view sql) {
    char* message = nullptr;
    // The copy supplies the terminating NUL that sqlite3_exec needs and a string_view does not
    // promise.
    const int rc = sqlite3_exec(m_db.get(), std::string(sql).c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw StorageError("sql: " + text);
    }
}

Statement SqliteConnection::prepare(const std::string& sql) {
    if (auto found = m_idle_statements.find(sql); found != m_idle_statements.end()) {
        // Moved out before the erase, which would otherwise finalise the statement along with its
        // entry.
        auto statement = std::move(found->second);
        m_idle_statements.erase(found);
        return Statement(std::make_unique<SqliteQuery>(std::move(statement), *this, sql));
    }
    sqlite3_stmt* raw = nullptr;
    check(sqlite3_prepare_v3(m_db.get(), sql.c_str(), static_cast<int>(sql.size()),
                             SQLITE_PREPARE_PERSISTENT, &raw, nullptr),
          m_db.get(), "prepare");
    return Statement(std::make_unique<SqliteQuery>(SqliteStatementHandle(raw), *this, sql));
}

// Runs inside a query's destructor, where an escaping exception would end the process.
void SqliteConnection::give_back(std::string sql, SqliteStatementHandle statement) {
    // When memory runs out the statement is finalised instead of kept.
    try {
        m_idle_statements.emplace(std::move(sql), std::move(statement));
    } catch (const std::bad_alloc&) {
    }
}

void SqliteConnection::begin_write() {
    execute("BEGIN IMMEDIATE");
}

bool SqliteConnection::in_transaction() const {
    // Asks SQLite rather than keeping a flag, because SQLite can roll a transaction back by itself
    // after some errors.
    return sqlite3_get_autocommit(m_db.get()) == 0;
}

void SqliteConnection::begin_migration() {
    // The file's write lock keeps any other process out until the step commits.
    begin_write();
}

std::int64_t SqliteConnection::schema_version() {
    auto version = prepare("PRAGMA user_version");
    return version.step() ? version.column_int(0) : 0;
}

void SqliteConnection::set_schema_version(std::int64_t version) {
    execute("PRAGMA user_version = " + std::to_string(version));
}

} // namespace orvane::service::db
