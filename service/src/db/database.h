#pragma once
// The service's database, SQLite or PostgreSQL: written only through its write queue (on
// SQLite one writer with group commits, on PostgreSQL a few writers committing one write
// each; every write answered once its commit is durable) and read through a pool of
// connections, each handed to one thread at a time. Opening it applies the pending schema
// migrations. An SQLite file and its -wal and -shm companions
// are readable by their owner only. A PostgreSQL connection that loses its server is
// dialled again: a read is retried once on a fresh connection, a write fails with
// StorageError (never a success it did not have) and the next one dials again.
// Thread rule: acquire(), read(), the lease's return and write() are safe from any thread.
#include "db/connection.h"
#include "db/database_url.h"
#include "db/write_queue.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace orvane::service::db {

// A new connection to the target, outside any pool (for tools and tests; the service
// reaches its database through Database). Throws StorageError.
std::unique_ptr<Connection> open_connection(const DatabaseTarget& target);

class Database {
  public:
    // Most reading connections open at once to a PostgreSQL server; readers past it wait.
    static constexpr std::size_t kMaxPostgresReaders = 8;
    // Writing connections to a PostgreSQL server, each committing one write at a time.
    static constexpr std::size_t kPostgresWriters = 8;

    // Opens or creates the database and migrates it. Throws StorageError.
    explicit Database(DatabaseTarget target);
    explicit Database(std::filesystem::path file) : Database(DatabaseTarget::sqlite(file)) {}
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return m_target.dialect; }

    class Lease {
      public:
        Lease(Database& owner, std::unique_ptr<Connection> connection)
            : m_owner(owner), m_connection(std::move(connection)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { m_owner.release(std::move(m_connection)); }

        Connection& operator*() { return *m_connection; }
        Connection* operator->() { return m_connection.get(); }

      private:
        Database& m_owner;
        std::unique_ptr<Connection> m_connection;
    };

    // A connection for reading on the calling thread until the lease is destroyed.
    Lease acquire();

    // Runs work(connection) on a reading connection and yields its result; when the
    // connection turns out lost, once more on a fresh one.
    template <typename Work> auto read(Work&& work) -> std::invoke_result_t<Work&, Connection&> {
        for (int attempt = 0;; ++attempt) {
            auto lease = acquire();
            try {
                return work(*lease);
            } catch (const StorageError&) {
                if (attempt > 0 || !lease->broken())
                    throw;
            }
        }
    }

    // Runs work(connection) in a write transaction on a writer's connection and yields
    // its result once the commit is durable. What work throws is rethrown, its changes undone.
    template <typename Work> auto write(Work&& work) -> std::invoke_result_t<Work&, Connection&> {
        using Value = std::invoke_result_t<Work&, Connection&>;
        if constexpr (std::is_void_v<Value>) {
            m_writer->run([&](Connection& connection) { work(connection); });
        } else {
            std::optional<Value> value;
            m_writer->run([&](Connection& connection) { value.emplace(work(connection)); });
            return std::move(*value);
        }
    }

  private:
    void release(std::unique_ptr<Connection> connection);

    DatabaseTarget m_target;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Connection>> m_idle;
    // Reading connections open, lent or idle.
    std::size_t m_readers = 0;
    // Declared last: destroyed first, so queued writes finish before the readers close.
    std::unique_ptr<WriteQueue> m_writer;
};

} // namespace orvane::service::db
