#pragma once
// One SQLite connection with a cache of prepared statements, and the RAII pieces around it:
// Statement (a prepared statement lent to one user, reset and handed back to the cache when it
// goes out of scope) and Transaction (rolls back unless committed).
// Thread rule: a Connection and its statements are used by one thread at a time.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvane::service::db {

// An SQLite call failed in a way the caller cannot handle (disk full, corrupt file...).
class StorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class Connection;

class Statement {
  public:
    using Handle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    // Lent by the connection, which gets it back when the statement is destroyed.
    Statement(Handle statement, Connection& owner, std::string sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const std::optional<std::string>& text);
    Statement& bind_blob(int index, const void* data, std::size_t size);

    // Binds the arguments to parameters 1, 2, ... in order.
    template <typename... Args> Statement& bind_all(const Args&... args) {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Advances to the next row: true when a row is available, false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t column_int(int column) const;
    double column_double(int column) const;
    std::string column_text(int column) const;
    std::optional<std::string> column_optional_text(int column) const;

  private:
    Handle m_handle;
    sqlite3_stmt* m_statement;
    sqlite3* m_db;
    Connection& m_owner;
    std::string m_sql;
};

class Connection {
  public:
    // Opens (creating if needed) the database file and sets this connection's pragmas.
    explicit Connection(const std::filesystem::path& file);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more SQL statements without parameters.
    void execute(std::string_view sql);
    // A prepared statement for this SQL text, its own until it is destroyed: statements of
    // one text open at once are separate SQLite statements. Each is prepared once and kept
    // for the next use of its text.
    Statement prepare(const std::string& sql);

    std::int64_t last_insert_rowid() const;
    int changes() const;
    // True between BEGIN and its COMMIT or ROLLBACK (SQLite may roll back on its own).
    bool in_transaction() const;

    sqlite3* handle() const { return m_db.get(); }

  private:
    friend class Statement;
    void give_back(std::string sql, Statement::Handle statement);

    std::unique_ptr<sqlite3, SqliteCloser> m_db;
    // The statements not lent out at the moment, by SQL text.
    std::unordered_multimap<std::string, Statement::Handle> m_idle_statements;
};

// A write transaction (BEGIN IMMEDIATE, so concurrent writers queue on the busy timeout
// instead of failing half-way). Rolls back when destroyed without commit().
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

  private:
    Connection& m_connection;
    bool m_open = true;
};

} // namespace orvane::service::db
