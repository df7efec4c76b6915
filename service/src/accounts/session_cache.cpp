#include "accounts/session_cache.h"

namespace orvane::service::accounts {

SessionCache::SessionCache(Settings settings, Now now)
    : m_settings(settings), m_now(std::move(now)) {}

bool SessionCache::verified_recently(Clock::time_point now) const {
    // Two intervals: one until the next read is due, one for that read to finish.
    return m_verified_at && now - *m_verified_at <= 2 * m_settings.check_interval;
}

std::optional<CachedSession> SessionCache::find(const TokenHash& hash) {
    std::lock_guard lock(m_mutex);
    const auto now = m_now();
    if (!verified_recently(now))
        return std::nullopt;
    const auto entry = m_entries.find(hash);
    if (entry == m_entries.end())
        return std::nullopt;
    if (now - entry->second.stored_at >= m_settings.max_age) {
        erase(entry);
        return std::nullopt;
    }
    return entry->second.session;
}

SessionCache::Ticket SessionCache::ticket() {
    std::lock_guard lock(m_mutex);
    return Ticket{m_epoch};
}

void SessionCache::keep(Ticket ticket, const TokenHash& hash, CachedSession session) {
    std::lock_guard lock(m_mutex);
    if (ticket.epoch != m_epoch || m_settings.max_entries == 0)
        return;
    const auto now = m_now();
    if (const auto existing = m_entries.find(hash); existing != m_entries.end())
        erase(existing);
    // The order list runs from the oldest entry, so the expired ones are at its front.
    while (!m_order.empty() &&
           (m_entries.size() >= m_settings.max_entries ||
            now - m_entries.at(m_order.front()).stored_at >= m_settings.max_age))
        erase(m_entries.find(m_order.front()));
    const auto position = m_order.insert(m_order.end(), hash);
    m_entries.emplace(hash, Entry{std::move(session), now, position});
}

void SessionCache::forget(const TokenHash& hash) {
    std::lock_guard lock(m_mutex);
    if (const auto entry = m_entries.find(hash); entry != m_entries.end())
        erase(entry);
    ++m_epoch;
}

std::optional<SessionCache::Claim> SessionCache::claim_revocation_check() {
    std::lock_guard lock(m_mutex);
    const auto now = m_now();
    // A claim that has not been answered for long is taken over rather than waited for.
    if (m_claimed_at && now - *m_claimed_at < 2 * m_settings.check_interval)
        return std::nullopt;
    if (m_verified_at && now - *m_verified_at < m_settings.check_interval)
        return std::nullopt;
    m_claimed_at = now;
    return Claim{now};
}

void SessionCache::end_claim(Claim claim) {
    if (m_claimed_at == claim.started)
        m_claimed_at.reset();
}

void SessionCache::revocations_read(Claim claim, std::int64_t counter) {
    std::lock_guard lock(m_mutex);
    end_claim(claim);
    // A read overtaken by a later one leaves the freshness where the later one put it.
    if (!m_verified_at || claim.started > *m_verified_at)
        m_verified_at = claim.started;
    // The first read empties the cache too: fills made before it were never checked.
    if (m_counter != counter)
        clear();
    m_counter = counter;
}

void SessionCache::revocation_check_failed(Claim claim) {
    std::lock_guard lock(m_mutex);
    end_claim(claim);
    m_counter.reset();
    clear();
}

std::size_t SessionCache::size() {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void SessionCache::erase(std::unordered_map<TokenHash, Entry, HashOfHash>::iterator entry) {
    m_order.erase(entry->second.position);
    m_entries.erase(entry);
}

void SessionCache::clear() {
    m_entries.clear();
    m_order.clear();
    ++m_epoch;
}

} // namespace orvane::service::accounts
