#pragma once
// Schema migrations: numbered SQL files from service/migrations/, compiled into the binary.
// The database's user_version records how many have been applied.
#include <string_view>
#include <vector>

namespace orvane::service::db {

class Connection;

struct Migration {
    std::string_view name;
    std::string_view sql;
};

const std::vector<Migration>& embedded_migrations();

// Applies every migration the database has not seen yet, each in its own transaction.
// Throws StorageError when one fails or the database is newer than this program.
void apply_migrations(Connection& connection, const std::vector<Migration>& migrations);

} // namespace orvane::service::db
