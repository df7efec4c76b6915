/*
 * Takes registrations and sign-ins from raw input to an issued token, and later finds the account
 * again from the hash of that token. Input checks come first, then the throttle, then the store
 * and the password hash, so a refused request costs no hash. An admitted sign-in is held by a
 * guard object that reports its outcome to the throttle on every way out. Token checks try the
 * session cache before the store, and sign-out changes the store before the cache. Expected
 * refusals are returned as errors, while exceptions from the store pass through to the caller.
 */
#include "accounts/account_service.h"

#include "core/clock.h"
#include "core/validation.h"

namespace orvane::service::accounts {

namespace {

// Malformed, unknown, expired and signed-out tokens share this one answer, so a caller cannot tell
// them apart.
Error invalid_session() {
    return {ErrorCode::unauthorized, "Session expired or invalid; sign in again"};
}

// Used alike for an unknown e-mail and a wrong password, so that the text does not reveal which
// e-mails have accounts.
Error wrong_credentials() {
    return {ErrorCode::unauthorized, "Wrong e-mail or password"};
}

const char* refusal_text(LoginThrottle::Scope scope) {
    switch (scope) {
    case LoginThrottle::Scope::email_and_source:
        return "Too many failed sign-ins for this e-mail; try again in ";
    case LoginThrottle::Scope::source:
        return "Too many failed sign-ins from this address; try again in ";
    case LoginThrottle::Scope::registrations:
        return "Too many registrations from this address; try again in ";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new scope is left out.
    return "Too many attempts; try again in ";
}

// Settles an admitted sign-in with the throttle: as abandoned unless it was judged.
class PendingSignIn {
  public:
    // Keeps references, not copies: the throttle and both strings must outlive this object, since
    // the destructor may still use them.
    PendingSignIn(LoginThrottle& throttle, const std::string& email, const std::string& source)
        : m_throttle(throttle), m_email(email), m_source(source) {}
    // A copy would settle the same admission twice and could take away the pending mark of another
    // sign-in.
    PendingSignIn(const PendingSignIn&) = delete;
    PendingSignIn& operator=(const PendingSignIn&) = delete;
    // Covers an exception from the account lookup or the hasher. Without it the pending mark would
    // stay, and later sign-ins for the same key could wait for good.
    ~PendingSignIn() {
        if (!m_settled)
            m_throttle.abandoned(m_email, m_source);
    }

    void judge(bool right) {
        // Set before the throttle is called, because failed() and succeeded() abandon the sign-in
        // themselves when the store throws. Setting it afterwards would make the destructor settle
        // it a second time.
        m_settled = true;
        if (right)
            m_throttle.succeeded(m_email, m_source);
        else
            m_throttle.failed(m_email, m_source, LoginThrottle::Clock::now());
    }

  private:
    LoginThrottle& m_throttle;
    const std::string& m_email;
    const std::string& m_source;
    bool m_settled = false;
};

Error refused(const LoginThrottle::Refusal& refusal) {
    // Rounded up, so 61 seconds reads as 2 minutes and the last few milliseconds as 1 minute, not
    // 0.
    const auto minutes = std::chrono::ceil<std::chrono::minutes>(refusal.remaining).count();
    const char* what = refusal_text(refusal.scope);
    return {ErrorCode::too_many_requests,
            what + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes")};
}

} // namespace

AccountService::AccountService(db::Database& database, const AccountPolicy& policy,
                               SessionCache::Now cache_clock)
    : m_store(database), m_hasher(policy.max_concurrent_hashes),
      m_throttle(database,
                 {policy.max_failed_sign_ins, policy.failure_window, policy.lockout,
                  policy.longest_lockout},
                 {policy.max_failed_sign_ins_per_source, policy.failure_window, policy.lockout,
                  policy.longest_lockout},
                 {policy.max_registrations_per_source, policy.failure_window, policy.lockout,
                  policy.longest_lockout}),
      m_sessions(policy.session_cache, std::move(cache_clock)),
      m_token_lifetime(policy.token_lifetime) {}

NewSession AccountService::new_session(const IssuedToken& token) const {
    const auto now = unix_now();
    // Both times come from one clock reading, so they differ by exactly the lifetime: 2592000
    // seconds for the default 30 days.
    return NewSession{token.hash, now, now + m_token_lifetime.count()};
}

Result<SignedIn> AccountService::register_account(std::string_view email, std::string_view password,
                                                  std::optional<std::string> name,
                                                  const std::string& source) {
    auto normalized_email = normalize_email(email);
    if (!normalized_email)
        return normalized_email.error();
    // Input that fails validation returns before the throttle, so a mistyped form does not use up
    // the registrations of its source.
    if (auto checked = check_password(password); !checked)
        return checked.error();
    auto normalized_name = normalize_name(std::move(name));
    if (!normalized_name)
        return normalized_name.error();
    // Counted before the e-mail is looked up, so that probing for taken e-mails counts too.
    if (auto refusal = m_throttle.admit_registration(source, LoginThrottle::Clock::now()))
        return refused(*refusal);

    // An early answer that saves the hash for a taken e-mail. It does not reserve the address.
    if (m_store.find_by_email(normalized_email.value()))
        return Error{ErrorCode::conflict, "An account with this e-mail already exists"};
    const auto password_hash = m_hasher.hash(password);
    if (!password_hash)
        return Error{ErrorCode::unavailable, "The service is too busy; try again"};

    auto token = issue_token();
    // The store checks the e-mail again inside its transaction, for a racing registration.
    auto user = m_store.create_account(normalized_email.value(), normalized_name.value(),
                                       *password_hash, new_session(token));
    if (!user)
        return Error{ErrorCode::conflict, "An account with this e-mail already exists"};
    return SignedIn{std::move(token.text), std::move(*user)};
}

Result<SignedIn> AccountService::sign_in(std::string_view email, std::string_view password,
                                         const std::string& source) {
    auto normalized_email = normalize_email(email);
    if (!normalized_email)
        return normalized_email.error();
    if (password.empty())
        return invalid_input("password is required");
    // Returns before admission, so an overlong password is neither hashed nor counted as a
    // failure.
    if (password.size() > kMaxPasswordBytes)
        return wrong_credentials();

    const auto& key = normalized_email.value();
    // Pending from here until the password is judged, so that guesses sent at once cannot
    // overrun the limit.
    if (auto refusal = m_throttle.admit(key, source, LoginThrottle::Clock::now()))
        return refused(*refusal);
    PendingSignIn pending(m_throttle, key, source);

    const auto account = m_store.find_by_email(key);
    bool verified = false;
    if (account) {
        verified = m_hasher.verify(account->password_hash, password);
    } else {
        // There is no stored hash to compare with, so verified stays false and the attempt is
        // counted as a failure, just as for a known e-mail.
        m_hasher.verify_nothing(password);
    }
    // Settled before the session is written: if add_session() throws, the password still counts as
    // right.
    pending.judge(verified);
    if (!verified)
        return wrong_credentials();

    auto token = issue_token();
    m_store.add_session(account->user.id, new_session(token));
    return SignedIn{std::move(token.text), account->user};
}

Result<User> AccountService::authenticate(std::string_view token) {
    const auto hash = hash_presented_token(token);
    if (!hash)
        return invalid_session();
    // Must come before the cache is read, so that sign-outs made on other instances can take
    // effect on the cached sessions first.
    check_revocations();
    const auto now = unix_now();
    // A cached session can pass its expiry while in memory, so the time is compared here too. One
    // expiring exactly now is refused, as in the store's query.
    if (auto cached = m_sessions.find(*hash); cached && cached->expires_at > now)
        return std::move(cached->user);
    // Taken before the lookup, so that a sign-out meanwhile keeps this answer out of the cache.
    const auto ticket = m_sessions.ticket();
    auto owner = m_store.session_owner(*hash, now);
    if (!owner)
        return invalid_session();
    // The cache is given the whole owner before the next line moves the user out of it.
    m_sessions.keep(ticket, *hash, *owner);
    return std::move(owner->user);
}

Result<Done> AccountService::sign_out(std::string_view token) {
    const auto hash = hash_presented_token(token);
    // A malformed token stops at the first test and causes no database write.
    if (!hash || !m_store.delete_session(*hash, unix_now()))
        return invalid_session();
    // After the commit: a lookup that read the session before it cannot cache it any more.
    m_sessions.forget(*hash);
    return Done{};
}

void AccountService::check_revocations() {
    const auto claim = m_sessions.claim_revocation_check();
    if (!claim)
        return;
    try {
        m_sessions.revocations_read(*claim, m_store.revocation_counter());
    } catch (...) {
        // A claim has to be closed on failure too. The exception then goes on through
        // authenticate(), so the request fails instead of being answered from a cache that could
        // not be checked.
        m_sessions.revocation_check_failed(*claim);
        throw;
    }
}

} // namespace orvane::service::accounts
