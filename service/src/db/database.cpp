#include "db/database.h"

#include "db/migrations.h"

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

Database::Database(std::filesystem::path file) : m_file(std::move(file)) {
    make_owner_only(m_file);
    auto writer = std::make_unique<Connection>(m_file);
    // WAL is a property of the file: set once, every later connection inherits it.
    writer->execute("PRAGMA journal_mode = WAL");
    apply_migrations(*writer, embedded_migrations());
    m_writer = std::make_unique<WriteQueue>(std::move(writer));
}

Database::Lease Database::acquire() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    return Lease(*this, std::make_unique<Connection>(m_file));
}

void Database::release(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(connection));
}

} // namespace orvane::service::db
