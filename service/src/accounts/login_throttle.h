#pragma once
// Slows down password guessing without letting anyone lock an owner out. Failed sign-ins
// are counted per (e-mail, source address) and per source address. An admitted sign-in is
// pending while its password is checked and counts as a failure only if it fails. Pending
// ones still count against the limit: a sign-in that would take a count past its limit
// waits until the pending ones of this process are decided, so guesses sent at once cannot
// overrun it while right passwords sent at once all go through. When a count reaches its
// limit within the window, that key is refused for a block time that doubles with each
// block it earns (up to a ceiling) and is forgotten after a quiet day. A block refuses only
// the source that earned it: the owner, from another address, still signs in.
// Registrations are counted per source address the same way, each one as it is admitted.
// The counts live in the database (ThrottleStore), shared by every instance that uses it.
// Thread rule: safe from any thread. admit() may wait for sign-ins pending on other threads.
#include "accounts/throttle_store.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvane::service::accounts {

class LoginThrottle {
  public:
    // Wall-clock time, which every instance sharing the counts agrees on.
    using Clock = std::chrono::system_clock;
    using Rule = ThrottleRule;

    // Which count refused a sign-in or registration.
    enum class Scope { email_and_source, source, registrations };

    struct Refusal {
        Scope scope;
        Clock::duration remaining;
    };

    LoginThrottle(db::Database& database, Rule per_email_and_source, Rule per_source,
                  Rule registrations_per_source);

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
    // Whether one more failure could reach the limit before the pending ones are decided.
    static bool must_wait(const std::optional<ThrottleCount>& count, int pending, const Rule& rule,
                          std::int64_t now);
    int pending(const std::string& key) const;
    void finish(const std::string& pair, const std::string& from);
    void forget_stale_now_and_then(std::int64_t now);

    ThrottleStore m_store;
    const Rule m_pair_rule;
    const Rule m_source_rule;
    const Rule m_registration_rule;
    std::mutex m_mutex;
    std::condition_variable m_decided;
    // Admitted sign-ins of this process whose passwords are being checked, by key.
    std::unordered_map<std::string, int> m_pending;
    std::int64_t m_last_prune = 0;
};

} // namespace orvane::service::accounts
