#pragma once
// Recently checked sessions, token hash -> account, so that authorised requests skip the
// database for a few seconds. Entries end by age, by a size cap (oldest first), by a local
// sign-out (forget), and all together when the shared revocation counter moves: every
// instance over the same database re-reads that counter at most every check interval, so a
// session signed out anywhere stops being served here within about two intervals.
// A hit is served only while the last counter read is recent, and a fill is kept only when
// nothing was invalidated since its database read began (the ticket), so a lookup racing a
// sign-out cannot put the revoked session back.
// Thread rule: safe from any thread.
#include "accounts/session_tokens.h"
#include "accounts/user.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace orvane::service::accounts {

// What the database said about a session when it was cached.
struct CachedSession {
    User user;
    std::int64_t expires_at = 0; // Unix seconds
};

class SessionCache {
  public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    struct Settings {
        Clock::duration max_age = std::chrono::seconds(5);
        Clock::duration check_interval = std::chrono::milliseconds(250);
        std::size_t max_entries = 10000;
    };

    // Taken before a database lookup; a fill under an outdated ticket is dropped.
    struct Ticket {
        std::uint64_t epoch;
    };

    explicit SessionCache(Settings settings, Now now = Clock::now);

    // The cached session, when it is young enough and the counter was read recently.
    std::optional<CachedSession> find(const TokenHash& hash);
    Ticket ticket();
    void keep(Ticket ticket, const TokenHash& hash, CachedSession session);
    // A session revoked through this instance: gone here at once.
    void forget(const TokenHash& hash);

    // A read of the revocation counter that one caller has taken on.
    struct Claim {
        Clock::time_point started;
    };

    // A claim for exactly one caller when the revocation counter is due to be read again; that
    // caller follows with revocations_read() or revocation_check_failed().
    std::optional<Claim> claim_revocation_check();
    // The counter's value as the claimed read found it: a change empties the cache.
    void revocations_read(Claim claim, std::int64_t counter);
    // The counter could not be read: nothing cached can be trusted any longer.
    void revocation_check_failed(Claim claim);

    std::size_t size();

  private:
    struct HashOfHash {
        std::size_t operator()(const TokenHash& hash) const {
            std::size_t value = 0;
            std::memcpy(&value, hash.data(), sizeof value); // already uniformly random
            return value;
        }
    };
    struct Entry {
        CachedSession session;
        Clock::time_point stored_at;
        std::list<TokenHash>::iterator position;
    };

    bool verified_recently(Clock::time_point now) const;
    void end_claim(Claim claim);
    void erase(std::unordered_map<TokenHash, Entry, HashOfHash>::iterator entry);
    void clear();

    const Settings m_settings;
    const Now m_now;
    std::mutex m_mutex;
    std::unordered_map<TokenHash, Entry, HashOfHash> m_entries;
    // Hashes from the oldest stored to the newest, for the size cap.
    std::list<TokenHash> m_order;
    // Moves at every invalidation, so fills that began before it are dropped.
    std::uint64_t m_epoch = 0;
    std::optional<std::int64_t> m_counter;
    // When the latest successful counter read began; the cache is as fresh as that.
    std::optional<Clock::time_point> m_verified_at;
    // When the read in progress was claimed, if one is.
    std::optional<Clock::time_point> m_claimed_at;
};

} // namespace orvane::service::accounts
