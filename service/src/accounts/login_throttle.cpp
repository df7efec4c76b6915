#include "accounts/login_throttle.h"

#include <algorithm>

namespace orvane::service::accounts {

namespace {
// Past this many tracked keys, entries that no longer matter are dropped.
constexpr std::size_t kPruneThreshold = 10000;
// An entry without a failure for this long starts again from the first block time.
constexpr auto kForgetAfter = std::chrono::hours(24);
// Pruning walks every entry, so under a flood of new keys it runs at most this often.
constexpr auto kPruneInterval = std::chrono::seconds(10);

// Keys of the two counts; the separator cannot occur in a normalized e-mail.
std::string pair_key(const std::string& email, const std::string& source) {
    return email + '\n' + source;
}

std::string source_key(const std::string& source) {
    return '\n' + source;
}

std::string registration_key(const std::string& source) {
    return '\r' + source;
}

} // namespace

LoginThrottle::LoginThrottle(Rule per_email_and_source, Rule per_source,
                             Rule registrations_per_source)
    : m_pair_rule(per_email_and_source), m_source_rule(per_source),
      m_registration_rule(registrations_per_source) {}

bool LoginThrottle::is_blocked(const Entry* entry, Clock::time_point now) {
    return entry && entry->blocked_until > now;
}

bool LoginThrottle::must_wait(const Entry* entry, const Rule& rule, Clock::time_point now) {
    if (!entry || entry->pending == 0)
        return false;
    const bool counting = entry->failures > 0 && now - entry->window_start <= rule.window;
    return (counting ? entry->failures : 0) + entry->pending >= rule.max_failures;
}

void LoginThrottle::count_failure(Entry& entry, const Rule& rule, Clock::time_point now) {
    if (entry.failures == 0 || now - entry.window_start > rule.window) {
        entry.failures = 0;
        entry.window_start = now;
    }
    entry.last_failure = now;
    if (++entry.failures < rule.max_failures)
        return;
    // Each further block lasts twice as long as the one before, up to the ceiling.
    auto block = rule.first_block;
    for (int i = 0; i < entry.blocks && block < rule.longest_block; ++i)
        block *= 2;
    entry.blocked_until = now + std::min(block, rule.longest_block);
    ++entry.blocks;
    entry.failures = 0;
}

LoginThrottle::Entry* LoginThrottle::find(const std::string& key) {
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::optional<LoginThrottle::Refusal>
LoginThrottle::admit(const std::string& email, const std::string& source, Clock::time_point now) {
    const auto pair = pair_key(email, source);
    const auto from = source_key(source);
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto* pair_entry = find(pair);
        const auto* source_entry = find(from);
        if (is_blocked(pair_entry, now))
            return Refusal{Scope::email_and_source, pair_entry->blocked_until - now};
        if (is_blocked(source_entry, now))
            return Refusal{Scope::source, source_entry->blocked_until - now};
        // The pending ones run on other threads and are decided within one hash time.
        if (!must_wait(pair_entry, m_pair_rule, now) &&
            !must_wait(source_entry, m_source_rule, now))
            break;
        m_decided.wait(lock);
    }
    if (m_entries.size() >= kPruneThreshold && now - m_last_prune >= kPruneInterval)
        forget_stale(now);
    ++m_entries[pair].pending;
    ++m_entries[from].pending;
    return std::nullopt;
}

void LoginThrottle::finish(const std::string& pair, const std::string& from) {
    for (const auto* key : {&pair, &from}) {
        if (auto* entry = find(*key); entry && entry->pending > 0)
            --entry->pending;
    }
}

void LoginThrottle::failed(const std::string& email, const std::string& source,
                           Clock::time_point now) {
    const auto pair = pair_key(email, source);
    const auto from = source_key(source);
    {
        std::lock_guard lock(m_mutex);
        finish(pair, from);
        count_failure(m_entries[pair], m_pair_rule, now);
        count_failure(m_entries[from], m_source_rule, now);
    }
    m_decided.notify_all();
}

void LoginThrottle::succeeded(const std::string& email, const std::string& source) {
    const auto pair = pair_key(email, source);
    {
        std::lock_guard lock(m_mutex);
        finish(pair, source_key(source));
        // The pair starts afresh, blocks and all; the source keeps its count and blocks (one
        // right password must not clear a spray of wrong ones for other e-mails).
        if (auto* entry = find(pair)) {
            if (entry->pending == 0)
                m_entries.erase(pair);
            else
                *entry = Entry{0, entry->pending, {}, {}, 0, {}};
        }
    }
    m_decided.notify_all();
}

void LoginThrottle::abandoned(const std::string& email, const std::string& source) {
    {
        std::lock_guard lock(m_mutex);
        finish(pair_key(email, source), source_key(source));
    }
    m_decided.notify_all();
}

std::optional<LoginThrottle::Refusal> LoginThrottle::admit_registration(const std::string& source,
                                                                        Clock::time_point now) {
    const auto key = registration_key(source);
    std::lock_guard lock(m_mutex);
    if (const auto* entry = find(key); is_blocked(entry, now))
        return Refusal{Scope::registrations, entry->blocked_until - now};
    if (m_entries.size() >= kPruneThreshold && now - m_last_prune >= kPruneInterval)
        forget_stale(now);
    count_failure(m_entries[key], m_registration_rule, now);
    return std::nullopt;
}

void LoginThrottle::forget_stale(Clock::time_point now) {
    m_last_prune = now;
    const auto window =
        std::max({m_pair_rule.window, m_source_rule.window, m_registration_rule.window});
    std::erase_if(m_entries, [&](const auto& item) {
        const auto& entry = item.second;
        if (entry.blocked_until > now || entry.pending > 0)
            return false;
        // Without a block earned, an entry past its window holds nothing worth keeping.
        const auto keep_for = entry.blocks == 0 ? window : Clock::duration(kForgetAfter);
        return now - entry.last_failure > keep_for;
    });
}

} // namespace orvane::service::accounts
