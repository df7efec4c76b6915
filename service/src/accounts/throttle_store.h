#pragma once
// The counts of the sign-in throttle, kept in the database so that they survive a restart
// and every instance sharing the database counts together. A failure is counted in one
// write transaction that first takes its key's row (an upsert that locks it), so failures
// counted at the same moment by different instances all count.
// Thread rule: safe from any thread.
#include "db/database.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::service::accounts {

struct ThrottleRule {
    int max_failures;
    std::chrono::system_clock::duration window;
    std::chrono::system_clock::duration first_block;
    std::chrono::system_clock::duration longest_block;
};

// What the throttle knows of one key. Times are milliseconds since the epoch.
struct ThrottleCount {
    std::int64_t failures = 0;
    std::int64_t window_start = 0;
    std::int64_t blocked_until = 0;
    std::int64_t blocks = 0;
    std::int64_t last_failure = 0;
};

// The count after one more failure at `now`: a full count earns a block, each one twice as
// long as the one before up to the rule's ceiling; a key quiet for a day starts afresh.
ThrottleCount after_failure(ThrottleCount count, const ThrottleRule& rule, std::int64_t now);

std::int64_t to_millis(std::chrono::system_clock::time_point time);

class ThrottleStore {
  public:
    explicit ThrottleStore(db::Database& database) : m_database(database) {}

    std::optional<ThrottleCount> find(const std::string& key);
    struct Counted {
        ThrottleCount count;
        // False when the key was blocked and the caller asked to count only unblocked ones.
        bool counted;
    };
    // Counts a failure of the key, unless it is blocked at `now` and only_unblocked is set;
    // yields the count as it then stands.
    Counted count_failure(const std::string& key, const ThrottleRule& rule, std::int64_t now,
                          bool only_unblocked = false);
    // The key starts afresh.
    void forget(const std::string& key);
    // Drops the keys that no longer hold anything: not blocked, and without a failure for
    // longer than `window` (when they never earned a block) or than a day.
    void forget_stale(std::int64_t now, std::int64_t window);

  private:
    db::Database& m_database;
};

} // namespace orvane::service::accounts
