/*
 * Decides on sign-ins from two kinds of state: failure counts in the store, and pending marks in
 * memory guarded by m_mutex. admit() reads the counts, waits on m_decided while the marks could
 * fill a limit, then adds one mark for the pair and one for the source. Each way of settling a
 * sign-in does its store work first, then removes both marks and wakes the waiting threads.
 * Registrations use no marks, as the store checks and counts them in one call.
 */
#include "accounts/login_throttle.h"

#include <algorithm>

namespace orvane::service::accounts {

namespace {

// Stale keys are dropped from the database at most this often (in milliseconds).
constexpr std::int64_t kPruneIntervalMs = 60'000;

// Keys of the counts; the separators cannot occur in a normalized e-mail.
std::string pair_key(const std::string& email, const std::string& source) {
    // The e-mail must not be empty: the result would then equal source_key() and mix the two
    // counts.
    return email + '\n' + source;
}

std::string source_key(const std::string& source) {
    return '\n' + source;
}

std::string registration_key(const std::string& source) {
    // The different first character keeps registrations apart from the failed sign-ins of the same
    // source.
    return '\r' + source;
}

// A block is over at blocked_until itself, so remaining() is above zero whenever this returned
// true.
bool is_blocked(const std::optional<ThrottleCount>& count, std::int64_t now) {
    return count && count->blocked_until > now;
}

LoginThrottle::Clock::duration remaining(const ThrottleCount& count, std::int64_t now) {
    return std::chrono::milliseconds(count.blocked_until - now);
}

} // namespace

LoginThrottle::LoginThrottle(db::Database& database, Rule per_email_and_source, Rule per_source,
                             Rule registrations_per_source)
    : m_store(database), m_pair_rule(per_email_and_source), m_source_rule(per_source),
      m_registration_rule(registrations_per_source) {}

bool LoginThrottle::must_wait(const std::optional<ThrottleCount>& count, int pending,
                              const Rule& rule, std::int64_t now) {
    // With nothing pending there is no one to wake a waiter, so the sign-in goes ahead even when
    // the stored count is at its limit.
    if (pending == 0)
        return false;
    const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(rule.window).count();
    const bool counting = count && count->failures > 0 && now - count->window_start <= window;
    // With a limit of 5 and 3 failures in the window, one pending sign-in makes 4 and the next may
    // go ahead, but two make 5 and it waits. Failures from a window that has passed count as 0.
    return (counting ? count->failures : 0) + pending >= rule.max_failures;
}

std::optional<LoginThrottle::Refusal>
LoginThrottle::admit(const std::string& email, const std::string& source, Clock::time_point now) {
    const auto pair = pair_key(email, source);
    const auto from = source_key(source);
    const auto at = to_millis(now);
    std::unique_lock lock(m_mutex);
    // Read under the lock: a failure is written before its pending mark is dropped, so what
    // is read here and the pending marks never miss one between them.
    for (;;) {
        const auto pair_count = m_store.find(pair);
        const auto source_count = m_store.find(from);
        if (is_blocked(pair_count, at))
            return Refusal{Scope::email_and_source, remaining(*pair_count, at)};
        if (is_blocked(source_count, at))
            return Refusal{Scope::source, remaining(*source_count, at)};
        // The pending ones run on other threads and are decided within one hash time.
        if (!must_wait(pair_count, pending(pair), m_pair_rule, at) &&
            !must_wait(source_count, pending(from), m_source_rule, at))
            break;
        // Releases the mutex while asleep, so that others can settle. The loop then reads both
        // counts again, as a failure meanwhile may have brought a block.
        m_decided.wait(lock);
    }
    // Marked under the same lock as the check, so two threads cannot both take the last free
    // place.
    ++m_pending[pair];
    ++m_pending[from];
    return std::nullopt;
}

int LoginThrottle::pending(const std::string& key) const {
    // The caller holds m_mutex. A lookup that finds nothing adds no entry to the map.
    const auto found = m_pending.find(key);
    return found == m_pending.end() ? 0 : found->second;
}

// The caller holds m_mutex. An entry is erased when it reaches zero, so the map does not grow with
// every e-mail and source ever seen.
void LoginThrottle::finish(const std::string& pair, const std::string& from) {
    for (const auto* key : {&pair, &from}) {
        if (auto found = m_pending.find(*key); found != m_pending.end() && --found->second <= 0)
            m_pending.erase(found);
    }
}

void LoginThrottle::failed(const std::string& email, const std::string& source,
                           Clock::time_point now) {
    const auto pair = pair_key(email, source);
    const auto from = source_key(source);
    const auto at = to_millis(now);
    try {
        m_store.count_failure(pair, m_pair_rule, at);
        m_store.count_failure(from, m_source_rule, at);
    } catch (...) {
        // Drops the marks even though the failure may not be fully counted, because leaving them
        // would keep other sign-ins waiting.
        abandoned(email, source);
        throw;
    }
    {
        std::lock_guard lock(m_mutex);
        finish(pair, from);
    }
    // Wakes every waiter, since they may wait for different keys and a single one woken might have
    // to sleep again.
    m_decided.notify_all();
    // Called with the lock released, because it takes the same non-recursive mutex itself.
    forget_stale_now_and_then(at);
}

void LoginThrottle::succeeded(const std::string& email, const std::string& source) {
    const auto pair = pair_key(email, source);
    // The pair starts afresh, blocks and all; the source keeps its count and blocks (one
    // right password must not clear a spray of wrong ones for other e-mails).
    try {
        // Looks first, so that a right password with no earlier failures costs a read and no
        // write.
        if (m_store.find(pair))
            m_store.forget(pair);
    } catch (...) {
        abandoned(email, source);
        throw;
    }
    {
        std::lock_guard lock(m_mutex);
        finish(pair, source_key(source));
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
    const auto at = to_millis(now);
    const auto counted =
        m_store.count_failure(registration_key(source), m_registration_rule, at, true);
    // A refused registration returns here without starting a cleanup.
    if (!counted.counted)
        return Refusal{Scope::registrations, remaining(counted.count, at)};
    forget_stale_now_and_then(at);
    return std::nullopt;
}

void LoginThrottle::forget_stale_now_and_then(std::int64_t now) {
    {
        std::lock_guard lock(m_mutex);
        if (now - m_last_prune < kPruneIntervalMs)
            return;
        // Set before the cleanup runs, so other threads skip it meanwhile. It starts at 0, so the
        // first call cleans up.
        m_last_prune = now;
    }
    // The longest of the three windows, so that a count is not judged stale by a shorter window
    // than its own rule has.
    const auto window =
        std::max({m_pair_rule.window, m_source_rule.window, m_registration_rule.window});
    m_store.forget_stale(now,
                         std::chrono::duration_cast<std::chrono::milliseconds>(window).count());
}

} // namespace orvane::service::accounts
