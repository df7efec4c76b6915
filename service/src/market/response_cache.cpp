/*
 * Keeps a recency list that owns the entries and an index of iterators into it, and changes both
 * together with the byte count under one mutex. A lookup moves its entry to the front, and a store
 * makes room by dropping entries from the back.
 */
#include "market/response_cache.h"

namespace orvane::service::market {
namespace {
// The bookkeeping of one entry beside its value: key, list node and index slot.
constexpr std::size_t kEntryOverhead = 160;
} // namespace

std::optional<ResponseCache::Hit> ResponseCache::find(const std::string& key, std::int64_t now_ms) {
    std::lock_guard lock(m_mutex);
    const auto found = m_index.find(key);
    if (found == m_index.end())
        return std::nullopt;
    // Splicing relinks the node without invalidating iterators, so the index slot stays right.
    // Stale entries move to the front too.
    m_order.splice(m_order.begin(), m_order, found->second);
    const Entry& entry = *found->second;
    return Hit{entry.value, now_ms < entry.expires_ms, entry.stored_ms};
}

void ResponseCache::store(const std::string& key, Value value, std::size_t bytes,
                          std::int64_t now_ms, std::int64_t fresh_for_ms) {
    // The key is counted twice because the entry and the index each hold a copy: 1000 bytes under
    // a 20-character key cost 1000 + 40 + 160 = 1200.
    const std::size_t cost = bytes + key.size() * 2 + kEntryOverhead;
    std::lock_guard lock(m_mutex);
    if (const auto found = m_index.find(key); found != m_index.end()) {
        m_bytes -= found->second->bytes;
        m_order.erase(found->second);
        m_index.erase(found);
    }
    // This must come before the subtraction below, which would wrap around for a larger cost. The
    // old entry is already gone by now.
    if (cost > m_max_bytes)
        return;
    evict_to(m_max_bytes - cost);
    m_order.push_front(Entry{key, std::move(value), cost, now_ms, now_ms + fresh_for_ms});
    m_index[key] = m_order.begin();
    m_bytes += cost;
}

void ResponseCache::evict_to(std::size_t budget) {
    while (m_bytes > budget && !m_order.empty()) {
        m_bytes -= m_order.back().bytes;
        // The key is read from the last node, so the index slot goes before the node does.
        m_index.erase(m_order.back().key);
        m_order.pop_back();
    }
}

std::size_t ResponseCache::bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::size_t ResponseCache::size() const {
    std::lock_guard lock(m_mutex);
    return m_index.size();
}

} // namespace orvane::service::market
