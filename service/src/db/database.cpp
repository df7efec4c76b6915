#include "db/database.h"

#include "db/migrations.h"
#include "db/postgres_connection.h"
#include "db/sqlite_connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::service::db {

namespace {

// SQLite creates a database with mode 0644 less the umask, and gives its -wal and -shm files
// the mode of the database. Creating the file 0600 first, and narrowing files left by an
// older version, keeps all three private whatever the folder's permissions or the umask.
void make_owner_only(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw StorageError("cannot open " + file.string() + ": " + std::strerror(errno));
    const int changed = ::fchmod(fd, 0600);
    const int error = errno;
    ::close(fd);
    if (changed != 0)
        throw StorageError("cannot make " + file.string() + " private: " + std::strerror(error));
    for (const char* suffix : {"-wal", "-shm"}) {
        const auto companion = file.string() + suffix;
        if (::chmod(companion.c_str(), 0600) != 0 && errno != ENOENT)
            throw StorageError("cannot make " + companion + " private: " + std::strerror(errno));
    }
}

} // namespace

std::unique_ptr<Connection> open_connection(const DatabaseTarget& target) {
    if (target.dialect == Dialect::postgresql)
        return std::make_unique<PostgresConnection>(target.conninfo);
    return std::make_unique<SqliteConnection>(target.file);
}

Database::Database(DatabaseTarget target) : m_target(std::move(target)) {
    if (m_target.dialect == Dialect::sqlite)
        make_owner_only(m_target.file);
    auto writer = open_connection(m_target);
    // WAL is a property of the file: set once, every later connection inherits it.
    if (m_target.dialect == Dialect::sqlite)
        writer->execute("PRAGMA journal_mode = WAL");
    apply_migrations(*writer, embedded_migrations());
    std::vector<std::unique_ptr<Connection>> writers;
    writers.push_back(std::move(writer));
    if (m_target.dialect == Dialect::postgresql) {
        while (writers.size() < kPostgresWriters)
            writers.push_back(open_connection(m_target));
    }
    m_writer = std::make_unique<WriteQueue>(
        std::move(writers),
        m_target.dialect == Dialect::postgresql ? 1 : WriteQueue::kMaxGroupJobs);
}

Database::Lease Database::acquire() {
    {
        std::unique_lock lock(m_mutex);
        const bool capped = m_target.dialect == Dialect::postgresql;
        m_returned.wait(
            lock, [&] { return !m_idle.empty() || !capped || m_readers < kMaxPostgresReaders; });
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(connection));
        }
        ++m_readers;
    }
    try {
        return Lease(*this, open_connection(m_target));
    } catch (...) {
        {
            std::lock_guard lock(m_mutex);
            --m_readers;
        }
        m_returned.notify_one();
        throw;
    }
}

void Database::release(std::unique_ptr<Connection> connection) {
    {
        std::lock_guard lock(m_mutex);
        // A connection whose server went away is closed, and so are the idle ones, which
        // the same restart or failover has most likely cut too: the next readers dial anew.
        if (connection->broken()) {
            m_readers -= 1 + m_idle.size();
            m_idle.clear();
        } else {
            m_idle.push_back(std::move(connection));
        }
    }
    m_returned.notify_all();
}

} // namespace orvane::service::db
