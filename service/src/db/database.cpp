#include "db/database.h"

#include "db/migrations.h"

namespace orvane::service::db {

Database::Database(std::filesystem::path file) : m_file(std::move(file)) {
    auto first = std::make_unique<Connection>(m_file);
    // WAL is a property of the file: set once, every later connection inherits it.
    first->execute("PRAGMA journal_mode = WAL");
    apply_migrations(*first, embedded_migrations());
    m_idle.push_back(std::move(first));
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
