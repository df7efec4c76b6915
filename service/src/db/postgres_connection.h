#pragma once
// The PostgreSQL side of the storage seam: one libpq connection (an owning handle), its
// statements prepared once per session under generated names, parameters sent typed and
// rows read as text. A connection whose server went away reports broken() and dials again
// on reopen(), forgetting its prepared statements, which died with the old session.
#include "db/connection.h"

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane::service::db {

struct PgConnCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct PgResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultClearer>;

class PostgresConnection final : public Connection {
  public:
    // conninfo: a libpq connection URI. Throws StorageError when the server cannot be reached.
    explicit PostgresConnection(std::string conninfo);

    Dialect dialect() const override { return Dialect::postgresql; }
    void execute(std::string_view sql) override;
    Statement prepare(const std::string& sql) override;
    // READ COMMITTED: the stores' statements that race with other instances are single
    // upserts or take their row's lock (INSERT ... ON CONFLICT), so they cannot interleave.
    void begin_write() override;
    void commit() override;
    bool in_transaction() const override;
    // Holds a transaction-scoped advisory lock, so that instances starting together apply
    // each step once, and creates the version table on first use.
    void begin_migration() override;
    std::int64_t schema_version() override;
    void set_schema_version(std::int64_t version) override;
    bool broken() const override;
    void reopen() override;

    // Runs a prepared statement (preparing it on first use) with these typed parameters.
    PgResult run(const std::string& sql, const std::vector<Oid>& types,
                 const std::vector<const char*>& values, const std::vector<int>& lengths,
                 const std::vector<int>& formats);

  private:
    void connect();
    const std::string& statement_name(const std::string& sql, const std::vector<Oid>& types);

    std::string m_conninfo;
    std::unique_ptr<PGconn, PgConnCloser> m_connection;
    // Names of the statements prepared in this session, by SQL text and parameter types.
    std::unordered_map<std::string, std::string> m_prepared;
    // The `?` form of each SQL text in the `$N` form PostgreSQL reads.
    std::unordered_map<std::string, std::string> m_numbered;
};

} // namespace orvane::service::db
