#pragma once
// Where the service keeps its data, as --database gives it: `sqlite:PATH` (a file on this
// machine) or a PostgreSQL connection URI (`postgresql://...` or `postgres://...`, any form
// libpq reads, such as postgresql:///orvane?host=/run/postgresql for a Unix socket).
#include "core/result.h"
#include "db/connection.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::service::db {

struct DatabaseTarget {
    Dialect dialect = Dialect::sqlite;
    // The SQLite file.
    std::filesystem::path file;
    // The PostgreSQL URI as given, password included: never print it, print shown().
    std::string conninfo;

    static DatabaseTarget sqlite(std::filesystem::path file) {
        return {Dialect::sqlite, std::move(file), {}};
    }
    // The target for messages and logs, its password (if any) replaced by "***".
    std::string shown() const;
};

Result<DatabaseTarget> parse_database_url(std::string_view text);

// The URI with the password of its user part and of any password= parameter as "***".
std::string redact_password(std::string_view uri);

} // namespace orvane::service::db
