#pragma once
// Schema migrations: one ordered list of steps from service/migrations/, compiled into the
// binary. A step is NNNN_name.sql, the SQL of both backends, unless
// service/migrations/postgresql/ holds a file of the same name for PostgreSQL's dialect.
// The database records how many steps it has applied (SQLite: user_version; PostgreSQL:
// the schema_version table).
#include "db/connection.h"

#include <string_view>
#include <vector>

namespace orvane::service::db {

struct Migration {
    std::string_view name;
    std::string_view sqlite;
    std::string_view postgresql;

    std::string_view sql(Dialect dialect) const {
        return dialect == Dialect::postgresql ? postgresql : sqlite;
    }
};

const std::vector<Migration>& embedded_migrations();

// Applies every step the database has not seen yet, each in its own transaction (on
// PostgreSQL under an advisory lock, so instances starting together apply each step once).
// Throws StorageError when one fails or the database is newer than this program.
void apply_migrations(Connection& connection, const std::vector<Migration>& migrations);

} // namespace orvane::service::db
