#pragma once
// Slows down password guessing without letting anyone lock an owner out. Failed sign-ins
// are counted per (e-mail, source address) and per source address. A sign-in is counted as
// a failure when it is admitted, before its password is checked, so guesses sent at once
// all count; a sign-in that then succeeds takes its count back. When a count reaches its
// limit within the window, that key is refused for a block time that doubles with each
// block it earns (up to a ceiling) and is forgotten after a quiet day. A block refuses only
// the source that earned it: the owner, from another address, still signs in.
// Thread rule: safe from any thread.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvane::service::accounts {

class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    struct Rule {
        int max_failures;
        Clock::duration window;
        Clock::duration first_block;
        Clock::duration longest_block;
    };

    // Which count refused a sign-in.
    enum class Scope { email_and_source, source };

    struct Refusal {
        Scope scope;
        Clock::duration remaining;
    };

    LoginThrottle(Rule per_email_and_source, Rule per_source);

    // Refuses the sign-in, or admits it and counts it as failed until succeeded() is called.
    std::optional<Refusal> admit(const std::string& email, const std::string& source,
                                 Clock::time_point now);
    // The admitted sign-in was right: its e-mail starts afresh from this source.
    void succeeded(const std::string& email, const std::string& source);

  private:
    struct Entry {
        int failures = 0;
        Clock::time_point window_start;
        Clock::time_point blocked_until;
        int blocks = 0;
        Clock::time_point last_failure;
    };

    static bool is_blocked(const Entry* entry, Clock::time_point now);
    static void count_failure(Entry& entry, const Rule& rule, Clock::time_point now);
    Entry* find(const std::string& key);
    void forget_stale(Clock::time_point now);

    const Rule m_pair_rule;
    const Rule m_source_rule;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    Clock::time_point m_last_prune{};
};

} // namespace orvane::service::accounts
