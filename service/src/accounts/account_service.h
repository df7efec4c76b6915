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
    int max_concurrent_hashes = 4;
    int max_failed_sign_ins = 5;
    std::chrono::seconds failure_window{std::chrono::minutes(15)};
    std::chrono::seconds lockout{std::chrono::minutes(15)};
};

class AccountService {
  public:
    AccountService(db::Database& database, const AccountPolicy& policy);

    Result<SignedIn> register_account(std::string_view email, std::string_view password,
                                      std::optional<std::string> name);
    Result<SignedIn> sign_in(std::string_view email, std::string_view password);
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
