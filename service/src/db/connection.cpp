#include "db/connection.h"

namespace orvane::service::db {

Transaction::~Transaction() {
    if (!m_open || !m_connection.in_transaction())
        return;
    try {
        m_connection.execute("ROLLBACK");
    } catch (const StorageError&) {
        // A failed statement or a lost link may already have ended the transaction.
    }
}

void Transaction::commit() {
    m_connection.commit();
    m_open = false;
}

} // namespace orvane::service::db
