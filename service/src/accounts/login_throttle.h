#pragma once
// Slows down password guessing without letting anyone lock an owner out. Failed sign-ins
// are counted per (e-mail, source address) and per source address. An admitted sign-in is
// pending while its password is checked and counts as a failure only if it fails. Pending
// ones still count against the limit: a sign-in that would take a count past its limit
// waits until the pending ones are decided, so guesses sent at once cannot overrun it while
// right passwords sent at once all go through. When a count reaches its limit within the
// window, that key is refused for a block time that doubles with each block it earns (up
// to a ceiling) and is forgotten after a quiet day. A block refuses only the source that
// earned it: the owner, from another address, still signs in. Registrations are counted per
// source address the same way, each one as it is admitted.
// Thread rule: safe from any thread. admit() may wait for sign-ins pending on other threads.
#include <chrono>
#include <condition_variable>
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

    // Which count refused a sign-in or registration.
    enum class Scope { email_and_source, source, registrations };

    struct Refusal {
        Scope scope;
        Clock::duration remaining;
    };

    LoginThrottle(Rule per_email_and_source, Rule per_source, Rule registrations_per_source);

    // Refuses the sign-in, or admits it as pending; exactly one of failed(), succeeded() or
    // abandoned() must follow an admission.
    std::optional<Refusal> admit(const std::string& email, const std::string& source,
                                 Clock::time_point now);
    // The admitted sign-in was wrong: it counts as a failure.
    void failed(const std::string& email, const std::string& source, Clock::time_point now);
    // The admitted sign-in was right: its e-mail starts afresh from this source.
    void succeeded(const std::string& email, const std::string& source);
    // The admitted sign-in ended without its password being judged.
    void abandoned(const std::string& email, const std::string& source);

    // Refuses the registration, or admits and counts it.
    std::optional<Refusal> admit_registration(const std::string& source, Clock::time_point now);

  private:
    struct Entry {
        int failures = 0;
        // Admitted sign-ins whose passwords are being checked.
        int pending = 0;
        Clock::time_point window_start;
        Clock::time_point blocked_until;
        int blocks = 0;
        Clock::time_point last_failure;
    };

    static bool is_blocked(const Entry* entry, Clock::time_point now);
    // Whether one more failure could reach the limit before the pending ones are decided.
    static bool must_wait(const Entry* entry, const Rule& rule, Clock::time_point now);
    void finish(const std::string& pair, const std::string& from);
    static void count_failure(Entry& entry, const Rule& rule, Clock::time_point now);
    Entry* find(const std::string& key);
    void forget_stale(Clock::time_point now);

    const Rule m_pair_rule;
    const Rule m_source_rule;
    const Rule m_registration_rule;
    std::mutex m_mutex;
    std::condition_variable m_decided;
    std::unordered_map<std::string, Entry> m_entries;
    Clock::time_point m_last_prune{};
};

} // namespace orvane::service::accounts
