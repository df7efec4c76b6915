#pragma once
// Registration, sign-in and token checks: validation, password hashing, throttling and
// session issue around the account store.
// Thread rule: safe from any thread.
#include "accounts/account_store.h"
#include "accounts/login_throttle.h"
#include "accounts/password_hasher.h"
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
    // Failed sign-ins from one source address for any e-mails, the same way.
    int max_failed_sign_ins_per_source = 100;
    // Registrations from one source address, whatever their outcome, the same way.
    int max_registrations_per_source = 20;
};

class AccountService {
  public:
    AccountService(db::Database& database, const AccountPolicy& policy);

    // source: the client's address, which the throttle counts registrations and failed
    // sign-ins by.
    Result<SignedIn> register_account(std::string_view email, std::string_view password,
                                      std::optional<std::string> name, const std::string& source);
    Result<SignedIn> sign_in(std::string_view email, std::string_view password,
                             const std::string& source);
    // The account that a bearer token belongs to; unauthorized when it is unknown or expired.
    Result<User> authenticate(std::string_view token);

  private:
    NewSession new_session(const IssuedToken& token) const;

    AccountStore m_store;
    PasswordHasher m_hasher;
    LoginThrottle m_throttle;
    std::chrono::seconds m_token_lifetime;
};

} // namespace orvane::service::accounts
