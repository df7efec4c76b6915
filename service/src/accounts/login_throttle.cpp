#include "accounts/login_throttle.h"

namespace orvane::service::accounts {

namespace {
// Past this many tracked e-mails, entries that no longer matter are dropped.
constexpr std::size_t kPruneThreshold = 10000;
} // namespace

LoginThrottle::LoginThrottle(int max_failures, Clock::duration window, Clock::duration lockout)
    : m_max_failures(max_failures), m_window(window), m_lockout(lockout) {}

std::optional<LoginThrottle::Clock::duration> LoginThrottle::refused_for(const std::string& key,
                                                                         Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(key);
    if (found == m_entries.end() || found->second.locked_until <= now)
        return std::nullopt;
    return found->second.locked_until - now;
}

void LoginThrottle::record_failure(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    if (m_entries.size() >= kPruneThreshold)
        forget_stale(now);
    auto& entry = m_entries[key];
    if (entry.failures == 0 || now - entry.first_failure > m_window) {
        entry.failures = 0;
        entry.first_failure = now;
    }
    if (++entry.failures >= m_max_failures) {
        entry.locked_until = now + m_lockout;
        entry.failures = 0;
    }
}

void LoginThrottle::record_success(const std::string& key) {
    std::lock_guard lock(m_mutex);
    m_entries.erase(key);
}

void LoginThrottle::forget_stale(Clock::time_point now) {
    std::erase_if(m_entries, [&](const auto& item) {
        const auto& entry = item.second;
        return entry.locked_until <= now && now - entry.first_failure > m_window;
    });
}

} // namespace orvane::service::accounts
