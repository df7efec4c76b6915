#pragma once
// Registration, sign-in, token checks and sign-out: validation, password hashing, throttling,
// session issue and the session cache around the account store.
// Thread rule: safe from any thread.
#include "accounts/account_store.h"
#include "accounts/login_throttle.h"
#include "accounts/password_hasher.h"
#include "accounts/session_cache.h"
#include "core/result.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::service::accounts {

struct AccountPolicy {
    std::chrono::seconds token_lifetime{std::chrono::hours(24 * 30)};
    // Hashes computed at once; the server's hashing threads are as many.
    int max_concurrent_hashes = 4;
    // Failed sign-ins for one e-mail from one source address within the window earn that
    // pair a block: the first lasts `lockout`, each further one twice as long as the one
    // before, up to `longest_lockout`.
    int max_failed_sign_ins = 5;
    std::chrono::seconds failure_window{std::chrono::minutes(15)};
    std::chrono::seconds lockout{std::chrono::minutes(15)};
    std::chrono::seconds longest_lockout{std::chrono::hours(24)};
    // Checked sessions kept in memory, so that authorised requests skip the database.
    SessionCache::Settings session_cache{};
    // Failed sign-ins from one source address for any e-mails, the same way.
    int max_failed_sign_ins_per_source = 100;
    // Registrations from one source address, whatever their outcome, the same way.
    int max_registrations_per_source = 20;
};

class AccountService {
  public:
    // cache_clock: the time of the session cache (steady; tests pass their own).
    AccountService(db::Database& database, const AccountPolicy& policy,
                   SessionCache::Now cache_clock = SessionCache::Clock::now);

    // source: the client's address, which the throttle counts registrations and failed
    // sign-ins by.
    Result<SignedIn> register_account(std::string_view email, std::string_view password,
                                      std::optional<std::string> name, const std::string& source);
    Result<SignedIn> sign_in(std::string_view email, std::string_view password,
                             const std::string& source);
    // The account that a bearer token belongs to; unauthorized when it is unknown, expired
    // or signed out.
    Result<User> authenticate(std::string_view token);
    // Revokes the session of this token, here at once and on every instance over the same
    // database soon after; unauthorized when it is unknown, expired or signed out already.
    Result<Done> sign_out(std::string_view token);

  private:
    NewSession new_session(const IssuedToken& token) const;
    // Re-reads the revocation counter when it is due, for the session cache.
    void check_revocations();

    AccountStore m_store;
    PasswordHasher m_hasher;
    LoginThrottle m_throttle;
    SessionCache m_sessions;
    std::chrono::seconds m_token_lifetime;
};

} // namespace orvane::service::accounts
