#include "db/migrations.h"

#include "db/connection.h"

#include <string>

namespace orvane::service::db {

void apply_migrations(Connection& connection, const std::vector<Migration>& migrations) {
    std::int64_t applied = 0;
    {
        auto version = connection.prepare("PRAGMA user_version");
        if (version.step())
            applied = version.column_int(0);
    }
    const auto known = static_cast<std::int64_t>(migrations.size());
    if (applied > known) {
        throw StorageError("the database has schema version " + std::to_string(applied) +
                           ", newer than this program knows (" + std::to_string(known) + ")");
    }
    for (auto index = applied; index < known; ++index) {
        const auto& migration = migrations[static_cast<std::size_t>(index)];
        Transaction transaction(connection);
        try {
            connection.execute(migration.sql);
        } catch (const StorageError& error) {
            throw StorageError("migration " + std::string(migration.name) +
                               " failed: " + error.what());
        }
        connection.execute("PRAGMA user_version = " + std::to_string(index + 1));
        transaction.commit();
    }
}

} // namespace orvane::service::db
