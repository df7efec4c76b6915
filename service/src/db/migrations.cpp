/*
 * Brings a database up to date one step per transaction, the recorded version being both the count
 * of applied steps and the index of the next. With three steps and version 1 it runs
 * migrations[1], then migrations[2], and returns at version 3.
 */
#include "db/migrations.h"

#include <string>

namespace orvane::service::db {

void apply_migrations(Connection& connection, const std::vector<Migration>& migrations) {
    const auto known = static_cast<std::int64_t>(migrations.size());
    for (;;) {
        connection.begin_migration();
        Transaction transaction(connection, Transaction::Begun{});
        // Read under the lock: another instance may have applied steps meanwhile.
        const auto applied = connection.schema_version();
        if (applied > known) {
            throw StorageError("the database has schema version " + std::to_string(applied) +
                               ", newer than this program knows (" + std::to_string(known) + ")");
        }
        if (applied == known)
            return;
        // Steps are known by position, so reordering or removing one would make existing databases
        // skip or repeat SQL.
        const auto& migration = migrations[static_cast<std::size_t>(applied)];
        try {
            connection.execute(migration.sql(connection.dialect()));
        } catch (const StorageError& error) {
            throw StorageError("migration " + std::string(migration.name) +
                               " failed: " + error.what());
        }
        // Recorded before the commit, so the step and its number take effect together.
        connection.set_schema_version(applied + 1);
        transaction.commit();
    }
}

} // namespace orvane::service::db
