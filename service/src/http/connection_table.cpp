/*
 * Admits connections under two caps and picks which idle one must go when the total is reached. An
 * id from admit() moves in and out of the idle list through set_idle() until forget() drops it.
 * One mutex guards the entries, address counts and idle list, which change together.
 */
#include "http/connection_table.h"

namespace orvane::service {

ConnectionTable::ConnectionTable(std::size_t max_total, std::size_t max_per_address)
    : m_max_total(max_total), m_max_per_address(max_per_address) {}

ConnectionTable::Admission ConnectionTable::admit(const std::string& address, bool capped) {
    std::lock_guard lock(m_mutex);
    const auto counted = m_per_address.find(address);
    if (capped && (counted == m_per_address.end() ? 0 : counted->second) >= m_max_per_address)
        return {};
    Admission admission;
    // Evicted entries stay until forget(): with a cap of 100, 101 entries of which 1 is evicting
    // count as 100, so the next newcomer needs another victim.
    if (m_entries.size() - m_evicting >= m_max_total) {
        if (m_idle.empty())
            return {};
        const auto victim = m_idle.front();
        m_idle.pop_front();
        auto& entry = m_entries.at(victim);
        entry.idle.reset();
        // From here set_idle() ignores this id, so it cannot be picked as a victim twice.
        entry.evicted = true;
        ++m_evicting;
        admission.evict = victim;
    }
    // Incremented first, so ids start at 1 and 0 can mean refused.
    admission.id = ++m_next_id;
    ++m_per_address[address];
    m_entries.emplace(admission.id, Entry{address, false, std::nullopt});
    return admission;
}

void ConnectionTable::set_idle(std::uint64_t id, bool idle) {
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || found->second.evicted)
        return;
    auto& entry = found->second;
    if (idle && !entry.idle) {
        entry.idle = m_idle.insert(m_idle.end(), id);
    } else if (!idle && entry.idle) {
        m_idle.erase(*entry.idle);
        entry.idle.reset();
    }
}

void ConnectionTable::forget(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    auto& entry = found->second;
    if (entry.idle)
        m_idle.erase(*entry.idle);
    if (entry.evicted)
        --m_evicting;
    if (const auto count = m_per_address.find(entry.address);
        count != m_per_address.end() && --count->second == 0)
        m_per_address.erase(count);
    m_entries.erase(found);
}

std::size_t ConnectionTable::open() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace orvane::service
