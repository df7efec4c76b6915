#pragma once
// SQL of accounts and sessions. Knows nothing of passwords or token texts: it stores the
// hashes it is given.
#include "accounts/session_cache.h"
#include "accounts/session_tokens.h"
#include "accounts/user.h"
#include "db/database.h"

#include <optional>
#include <string>

namespace orvane::service::accounts {

struct StoredAccount {
    User user;
    std::string password_hash;
};

struct NewSession {
    TokenHash token_hash;
    std::int64_t created_at;
    std::int64_t expires_at;
};

class AccountStore {
  public:
    explicit AccountStore(db::Database& database) : m_database(database) {}

    // Creates the account and its first session together; nothing when the e-mail is taken.
    std::optional<User> create_account(const std::string& email,
                                       const std::optional<std::string>& name,
                                       const std::string& password_hash, const NewSession& session);
    std::optional<StoredAccount> find_by_email(const std::string& email);
    // Adds a session and drops the account's expired ones.
    void add_session(std::int64_t user_id, const NewSession& session);
    // The account of an unexpired session, and when that session expires.
    std::optional<CachedSession> session_owner(const TokenHash& token_hash, std::int64_t now);
    // Deletes an unexpired session and moves the revocation counter, in one transaction;
    // false when there was no such session.
    bool delete_session(const TokenHash& token_hash, std::int64_t now);
    // How many sessions have been signed out, as every instance over the database sees it.
    std::int64_t revocation_counter();

  private:
    db::Database& m_database;
};

} // namespace orvane::service::accounts
