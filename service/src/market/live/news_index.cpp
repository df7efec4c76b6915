/*
 * Remembers listed news items in a list ordered by last listing, with a hash map from uuid to list
 * position; one mutex covers both, so they change together.
 */
#include "market/live/news_index.h"

namespace orvane::service::market {

NewsIndex::NewsIndex(std::size_t max_items, std::int64_t keep_ms)
    : m_max_items(max_items), m_keep_ms(keep_ms) {}

void NewsIndex::listed(const std::vector<NewsItem>& items, std::int64_t now_ms) {
    std::lock_guard lock(m_mutex);
    for (const auto& item : items) {
        if (const auto found = m_by_uuid.find(item.uuid); found != m_by_uuid.end()) {
            found->second->item = item;
            found->second->listed_ms = now_ms;
            // Relinks the node without copying it, so the iterator held in the map stays valid.
            m_order.splice(m_order.begin(), m_order, found->second);
            continue;
        }
        m_order.push_front(Entry{item, now_ms});
        m_by_uuid[item.uuid] = m_order.begin();
    }
    while (m_order.size() > m_max_items ||
           (!m_order.empty() && now_ms - m_order.back().listed_ms > m_keep_ms)) {
        // The map entry goes first, while the uuid can still be read from the list node.
        m_by_uuid.erase(m_order.back().item.uuid);
        m_order.pop_back();
    }
}

std::optional<NewsItem> NewsIndex::find(std::string_view uuid, std::int64_t now_ms) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_by_uuid.find(std::string(uuid));
    // An item past its time may still be stored, since only listed() removes entries.
    if (found == m_by_uuid.end() || now_ms - found->second->listed_ms > m_keep_ms)
        return std::nullopt;
    return found->second->item;
}

std::size_t NewsIndex::size() const {
    std::lock_guard lock(m_mutex);
    return m_by_uuid.size();
}

} // namespace orvane::service::market
