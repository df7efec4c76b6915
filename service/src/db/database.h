#pragma once
// The service's SQLite database: a pool of connections to one WAL-mode file, each handed to
// one thread at a time. Opening it applies the pending schema migrations.
// Thread rule: acquire() and the lease's return are safe from any thread.
#include "db/connection.h"

#include <filesystem>
#include <memory>
#include <mutex>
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

    // A connection for the calling thread until the lease is destroyed.
    Lease acquire();

  private:
    void release(std::unique_ptr<Connection> connection);

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
};

} // namespace orvane::service::db
