/*
 * Turns refusals in a row into one pause deadline, which paused() compares with the caller's time;
 * a success clears both the count and the deadline.
 */
#include "market/live/upstream_backoff.h"

#include <algorithm>

namespace orvane::service::market {

UpstreamBackoff::UpstreamBackoff(BackoffSettings settings)
    : m_settings(settings), m_random(std::random_device{}()) {}

bool UpstreamBackoff::paused(std::int64_t now_ms) const {
    std::lock_guard lock(m_mutex);
    return now_ms < m_paused_until_ms;
}

void UpstreamBackoff::refused(std::int64_t now_ms) {
    std::lock_guard lock(m_mutex);
    m_refusals = std::min(m_refusals + 1, 30);
    std::int64_t pause = m_settings.first_pause_ms;
    // With the default settings the third refusal in a row gives 1000 * 2 * 2 = 4000 ms, drawn
    // between 2000 and 4000.
    for (int i = 1; i < m_refusals && pause < m_settings.longest_pause_ms; ++i)
        pause *= 2;
    pause = std::min(pause, m_settings.longest_pause_ms);
    std::uniform_int_distribution<std::int64_t> upper_half(pause / 2, pause);
    // A shorter draw does not cut a pause already running.
    m_paused_until_ms = std::max(m_paused_until_ms, now_ms + upper_half(m_random));
}

void UpstreamBackoff::succeeded() {
    std::lock_guard lock(m_mutex);
    m_refusals = 0;
    m_paused_until_ms = 0;
}

} // namespace orvane::service::market
