#pragma once
// The SQLite side of the storage seam: one connection to a database file, with a cache of
// prepared statements (each lent to one query at a time and reset when handed back).
#include "db/connection.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace orvane::service::db {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteStatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

class SqliteConnection final : public Connection {
  public:
    // Opens (creating if needed) the database file and sets this connection's pragmas.
    explicit SqliteConnection(const std::filesystem::path& file);

    Dialect dialect() const override { return Dialect::sqlite; }
    void execute(std::string_view sql) override;
    Statement prepare(const std::string& sql) override;
    // BEGIN IMMEDIATE: concurrent writers queue on the busy timeout instead of failing
    // half-way.
    void begin_write() override;
    void commit() override { execute("COMMIT"); }
    bool in_transaction() const override;
    void begin_migration() override;
    // The file's user_version.
    std::int64_t schema_version() override;
    void set_schema_version(std::int64_t version) override;
    bool broken() const override { return false; }
    void reopen() override {}

    sqlite3* handle() const { return m_db.get(); }
    // A statement handed back by the query it was lent to.
    void give_back(std::string sql, SqliteStatementHandle statement);

  private:
    std::unique_ptr<sqlite3, SqliteCloser> m_db;
    // The statements not lent out at the moment, by SQL text.
    std::unordered_multimap<std::string, SqliteStatementHandle> m_idle_statements;
};

} // namespace orvane::service::db
