#pragma once
// The service's SQLite database: one WAL-mode file, written only through its write queue
// (one writer connection, group commits) and read through a pool of connections, each
// handed to one thread at a time. Opening it applies the pending schema migrations. The
// file and its -wal and -shm companions are readable by their owner only.
// Thread rule: acquire(), the lease's return and write() are safe from any thread.
#include "db/connection.h"
#include "db/write_queue.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace orvane::service::db {

class Database {
  public:
    // Opens or creates the file, switches it to WAL and migrates it. Throws StorageError.
    explicit Database(std::filesystem::path file);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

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

    // Runs work(connection) in a write transaction on the writer's connection and yields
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

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    // Declared last: destroyed first, so queued writes finish before the readers close.
    std::unique_ptr<WriteQueue> m_writer;
};

} // namespace orvane::service::db
