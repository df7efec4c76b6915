/*
 * Keeps the last stored body for each symbol list behind a shared mutex, with lookups running side
 * by side and stores alone.
 */
#include "market/batch_cache.h"

#include <mutex>

namespace orvane::service::market {

BatchCache::Body BatchCache::find(const std::string& list, std::int64_t version) const {
    std::shared_lock lock(m_mutex);
    const auto found = m_bodies.find(list);
    if (found == m_bodies.end() || found->second.version != version)
        return nullptr;
    return found->second.body;
}

void BatchCache::store(const std::string& list, std::int64_t version, Body body) {
    std::unique_lock lock(m_mutex);
    // Replacing a list already held does not grow the map, so it evicts nothing. Bodies handed out
    // earlier outlive the clear through their shared pointers.
    if (m_bodies.size() >= kMaxCachedBatches && !m_bodies.contains(list))
        m_bodies.clear();
    m_bodies[list] = {version, std::move(body)};
}

std::size_t BatchCache::size() const {
    std::shared_lock lock(m_mutex);
    return m_bodies.size();
}

} // namespace orvane::service::market
