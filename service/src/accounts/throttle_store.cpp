/*
 * Counts failures per key and turns too many of them within a window into blocks of growing
 * length. after_failure holds the whole rule as a pure function of the old count and the time.
 * count_failure wraps it in a write transaction that takes the row, applies the rule and stores
 * the result, while find only reads. forget and forget_stale delete rows, and a missing row means
 * the same as a count of zeros.
 */
#include "accounts/throttle_store.h"

#include <algorithm>

namespace orvane::service::accounts {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// A key without a failure for this long starts again from the first block time.
constexpr std::int64_t kForgetAfterMs = 24LL * 60 * 60 * 1000;

std::int64_t millis(std::chrono::system_clock::duration duration) {
    return duration_cast<milliseconds>(duration).count();
}

// Reads by position, so the order of kCountColumns, of these calls and of ThrottleCount's fields
// must stay the same.
ThrottleCount read_count(const db::Statement& row) {
    return {row.column_int(0), row.column_int(1), row.column_int(2), row.column_int(3),
            row.column_int(4)};
}

constexpr const char* kCountColumns = "failures, window_start, blocked_until, blocks, last_failure";

} // namespace

std::int64_t to_millis(std::chrono::system_clock::time_point time) {
    return millis(time.time_since_epoch());
}

ThrottleCount after_failure(ThrottleCount count, const ThrottleRule& rule, std::int64_t now) {
    // This also clears the number of earlier blocks, which the window check below leaves alone. A
    // key still blocked is never reset, even when its block outlasts a day.
    if (count.blocked_until <= now && now - count.last_failure > kForgetAfterMs)
        count = ThrottleCount{};
    // The window is fixed from its first failure and does not slide; a failure exactly at its end
    // still counts in it.
    if (count.failures == 0 || now - count.window_start > millis(rule.window)) {
        count.failures = 0;
        count.window_start = now;
    }
    count.last_failure = now;
    if (++count.failures < rule.max_failures)
        return count;
    // Each further block lasts twice as long as the one before, up to the ceiling.
    const auto longest = millis(rule.longest_block);
    auto block = millis(rule.first_block);
    // With a first block of 1 minute and a ceiling of 15, three earlier blocks give 1, 2, 4, 8
    // minutes; a fourth gives 16, cut to 15 below. Stopping at the ceiling also keeps a large
    // number of blocks from overflowing the value.
    for (std::int64_t i = 0; i < count.blocks && block < longest; ++i)
        block *= 2;
    count.blocked_until = now + std::min(block, longest);
    ++count.blocks;
    // The next failure opens a new window, so another block needs a full set of failures again.
    count.failures = 0;
    return count;
}

std::optional<ThrottleCount> ThrottleStore::find(const std::string& key) {
    return m_database.read([&](db::Connection& connection) -> std::optional<ThrottleCount> {
        auto select = connection.prepare(std::string("SELECT ") + kCountColumns +
                                         " FROM sign_in_throttle WHERE key = ?");
        select.bind_all(std::string_view(key));
        if (!select.step())
            return std::nullopt;
        return read_count(select);
    });
}

ThrottleStore::Counted ThrottleStore::count_failure(const std::string& key,
                                                    const ThrottleRule& rule, std::int64_t now,
                                                    bool only_unblocked) {
    return m_database.write([&](db::Connection& connection) -> Counted {
        ThrottleCount count;
        {
            // Creates the row or takes the existing one, locked until the commit, so that a
            // failure counted elsewhere meanwhile waits for this one and then adds to it.
            auto take = connection.prepare(
                std::string("INSERT INTO sign_in_throttle (key, ") + kCountColumns +
                ") VALUES (?, 0, 0, 0, 0, 0) ON CONFLICT (key) DO UPDATE SET key = excluded.key "
                "RETURNING " +
                kCountColumns);
            // Setting the key to itself changes nothing, but makes RETURNING yield a row that
            // already exists; DO NOTHING would yield none.
            take.bind_all(std::string_view(key));
            if (!take.step())
                throw db::StorageError("the throttle's count of a key could not be taken");
            count = read_count(take);
            take.run();
        }
        if (only_unblocked && count.blocked_until > now)
            return {count, false};
        count = after_failure(count, rule, now);
        auto update = connection.prepare(
            "UPDATE sign_in_throttle SET failures = ?, window_start = ?, blocked_until = ?, "
            "blocks = ?, last_failure = ? WHERE key = ?");
        update.bind_all(count.failures, count.window_start, count.blocked_until, count.blocks,
                        count.last_failure, std::string_view(key));
        update.run();
        return {count, true};
    });
}

void ThrottleStore::forget(const std::string& key) {
    m_database.write([&](db::Connection& connection) {
        auto erase = connection.prepare("DELETE FROM sign_in_throttle WHERE key = ?");
        erase.bind_all(std::string_view(key));
        erase.run();
    });
}

void ThrottleStore::forget_stale(std::int64_t now, std::int64_t window) {
    m_database.write([&](db::Connection& connection) {
        // AND binds tighter than OR: the window applies only to keys without a block, the day to
        // all. A key blocked once an hour ago therefore stays, since its block count decides how
        // long the next one lasts. A window shorter than the rule's would drop counts still in
        // use.
        auto erase =
            connection.prepare("DELETE FROM sign_in_throttle WHERE blocked_until <= ?1 AND "
                               "(last_failure < ?1 - ?2 AND blocks = 0 OR last_failure < ?1 - ?3)");
        erase.bind_all(now, window, kForgetAfterMs);
        erase.run();
    });
}

} // namespace orvane::service::accounts
