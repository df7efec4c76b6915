#pragma once
// The storage seam every store writes its SQL against, whatever the database behind it:
// Connection (one connection to SQLite or PostgreSQL), Statement (one query lent to one user,
// with positional `?` parameters and rows read by column) and Transaction (rolls back unless
// committed). SQL is written once in the subset both dialects share; what differs between
// them (how a write transaction starts, where the schema version lives, lost connections)
// is decided by the two implementations, sqlite_connection and postgres_connection.
// Thread rule: a Connection and its statements are used by one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvane::service::db {

// A database call failed in a way the caller cannot handle (disk full, corrupt file, lost
// server...). The HTTP layer answers it with 503.
class StorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Dialect { sqlite, postgresql };

// One query of one backend: its parameters and, once stepped, its current row.
class Query {
  public:
    virtual ~Query() = default;
    virtual void bind_int(int index, std::int64_t value) = 0;
    virtual void bind_double(int index, double value) = 0;
    virtual void bind_text(int index, std::string_view text) = 0;
    virtual void bind_null(int index) = 0;
    virtual void bind_blob(int index, const void* data, std::size_t size) = 0;
    virtual bool step() = 0;
    virtual bool column_is_null(int column) const = 0;
    virtual std::int64_t column_int(int column) const = 0;
    virtual double column_double(int column) const = 0;
    virtual std::string column_text(int column) const = 0;
};

class Statement {
  public:
    explicit Statement(std::unique_ptr<Query> query) : m_query(std::move(query)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&&) = default;
    Statement& operator=(Statement&&) = default;
    ~Statement() = default;

    // Parameters count from 1, in the order of the `?` marks (or as `?N` numbers them).
    Statement& bind(int index, std::int64_t value) {
        m_query->bind_int(index, value);
        return *this;
    }
    Statement& bind(int index, double value) {
        m_query->bind_double(index, value);
        return *this;
    }
    Statement& bind(int index, std::string_view text) {
        m_query->bind_text(index, text);
        return *this;
    }
    Statement& bind(int index, const std::optional<std::string>& text) {
        if (text)
            m_query->bind_text(index, *text);
        else
            m_query->bind_null(index);
        return *this;
    }
    Statement& bind_blob(int index, const void* data, std::size_t size) {
        m_query->bind_blob(index, data, size);
        return *this;
    }

    // Binds the arguments to parameters 1, 2, ... in order.
    template <typename... Args> Statement& bind_all(const Args&... args) {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Advances to the next row: true when a row is available, false when done.
    bool step() { return m_query->step(); }
    // Runs a statement whose rows, if any, are not wanted.
    void run() {
        while (step()) {
        }
    }

    std::int64_t column_int(int column) const { return m_query->column_int(column); }
    double column_double(int column) const { return m_query->column_double(column); }
    std::string column_text(int column) const { return m_query->column_text(column); }
    std::optional<std::string> column_optional_text(int column) const {
        if (m_query->column_is_null(column))
            return std::nullopt;
        return m_query->column_text(column);
    }

  private:
    std::unique_ptr<Query> m_query;
};

class Connection {
  public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    virtual ~Connection() = default;

    virtual Dialect dialect() const = 0;
    // Runs one or more SQL statements without parameters.
    virtual void execute(std::string_view sql) = 0;
    // A statement for this SQL text, its own until it is destroyed. Each text is prepared
    // once per connection and kept for its next use.
    virtual Statement prepare(const std::string& sql) = 0;

    // Starts a write transaction that concurrent writers cannot overrun half-way.
    virtual void begin_write() = 0;
    // Commits the transaction, or throws StorageError when it did not commit (PostgreSQL
    // answers COMMIT of a failed transaction by rolling it back).
    virtual void commit() = 0;
    // True between BEGIN and its COMMIT or ROLLBACK (the database may roll back on its own).
    virtual bool in_transaction() const = 0;

    // Starts the transaction a migration step runs in: on a shared server it also waits
    // for any other instance migrating at the same time.
    virtual void begin_migration() = 0;
    // How many migration steps the database has applied; read inside begin_migration().
    virtual std::int64_t schema_version() = 0;
    virtual void set_schema_version(std::int64_t version) = 0;

    // Whether the link to the server is lost (never for a file); reopen() dials again and
    // throws StorageError when that fails.
    virtual bool broken() const = 0;
    virtual void reopen() = 0;
};

// A write transaction. Rolls back when destroyed without commit().
class Transaction {
  public:
    explicit Transaction(Connection& connection) : m_connection(connection) {
        m_connection.begin_write();
    }
    // A transaction already begun, such as a migration's.
    struct Begun {};
    Transaction(Connection& connection, Begun) : m_connection(connection) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

  private:
    Connection& m_connection;
    bool m_open = true;
};

} // namespace orvane::service::db
