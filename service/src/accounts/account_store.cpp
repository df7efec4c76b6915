/*
 * Runs each operation as one function handed to the database's read() or write(), and turns the
 * resulting rows into plain values. What may normally be absent, such as an account or a session,
 * comes back as an empty optional or false, while a missing counter row throws. Times are passed
 * in by the caller, and a session is valid only while its expiry is greater than the given time.
 * Sign-out also moves a shared counter, which is how other instances learn that their cached
 * sessions may be out of date.
 */
#include "accounts/account_store.h"

#include "lists/watchlists.h"

namespace orvane::service::accounts {

namespace {

// Works on the caller's connection, so that the row belongs to the same write as the caller's
// other statements.
void insert_session(db::Connection& connection, std::int64_t user_id, const NewSession& session) {
    auto insert = connection.prepare(
        "INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)");
    insert.bind_blob(1, session.token_hash.data(), session.token_hash.size());
    insert.bind(2, user_id).bind(3, session.created_at).bind(4, session.expires_at);
    insert.run();
}

// Relies on column order: id, email, name and created_at must be columns 0 to 3 of the query.
// Further columns start at 4, as both callers have it.
User read_user(const db::Statement& row) {
    return User{row.column_int(0), row.column_text(1), row.column_optional_text(2),
                row.column_int(3)};
}

} // namespace

std::optional<User> AccountStore::create_account(const std::string& email,
                                                 const std::optional<std::string>& name,
                                                 const std::string& password_hash,
                                                 const NewSession& session) {
    return m_database.write([&](db::Connection& connection) -> std::optional<User> {
        // A taken e-mail inserts nothing, also when another instance took it a moment ago.
        auto insert = connection.prepare(
            "INSERT INTO users (email, name, password_hash, created_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (email) DO NOTHING RETURNING id");
        insert.bind_all(std::string_view(email), name, std::string_view(password_hash),
                        session.created_at);
        // RETURNING yields a row only for an inserted user, so no row means that the e-mail was
        // taken.
        if (!insert.step())
            return std::nullopt;
        // The new id is read while the statement still stands on its row, before run() is called
        // on it.
        User user{insert.column_int(0), email, name, session.created_at};
        insert.run();
        // Needs the id from above, as does the session. A taken e-mail has returned by now, so it
        // gets neither.
        lists::insert_default_watchlist(connection, user.id, session.created_at);
        insert_session(connection, user.id, session);
        return user;
    });
}

std::optional<StoredAccount> AccountStore::find_by_email(const std::string& email) {
    return m_database.read([&](db::Connection& connection) -> std::optional<StoredAccount> {
        auto select = connection.prepare(
            "SELECT id, email, name, created_at, password_hash FROM users WHERE email = ?");
        select.bind_all(std::string_view(email));
        if (!select.step())
            return std::nullopt;
        return StoredAccount{read_user(select), select.column_text(4)};
    });
}

void AccountStore::add_session(std::int64_t user_id, const NewSession& session) {
    m_database.write([&](db::Connection& connection) {
        {
            // Uses the new session's creation time as now. The <= is the exact opposite of the >
            // in session_owner(), so a row is either valid or removable, never both. The inner
            // block ends this statement before the insert.
            auto expired =
                connection.prepare("DELETE FROM sessions WHERE user_id = ? AND expires_at <= ?");
            expired.bind_all(user_id, session.created_at);
            expired.run();
        }
        insert_session(connection, user_id, session);
    });
}

std::optional<CachedSession> AccountStore::session_owner(const TokenHash& token_hash,
                                                         std::int64_t now) {
    return m_database.read([&](db::Connection& connection) -> std::optional<CachedSession> {
        auto select = connection.prepare(
            "SELECT users.id, users.email, users.name, users.created_at, sessions.expires_at "
            "FROM sessions JOIN users ON users.id = sessions.user_id "
            "WHERE sessions.token_hash = ? AND sessions.expires_at > ?");
        // The expiry test is in the query, so an expired row that has not been deleted yet is
        // treated like an unknown token.
        select.bind_blob(1, token_hash.data(), token_hash.size()).bind(2, now);
        if (!select.step())
            return std::nullopt;
        return CachedSession{read_user(select), select.column_int(4)};
    });
}

bool AccountStore::delete_session(const TokenHash& token_hash, std::int64_t now) {
    return m_database.write([&](db::Connection& connection) {
        {
            auto remove = connection.prepare(
                "DELETE FROM sessions WHERE token_hash = ? AND expires_at > ? RETURNING user_id");
            remove.bind_blob(1, token_hash.data(), token_hash.size()).bind(2, now);
            // Kept in a variable because run() is called on the statement before the outcome is
            // used.
            const bool removed = remove.step();
            remove.run();
            if (!removed)
                return false;
        }
        // Reached only when a row was deleted, so repeating a sign-out or presenting an expired
        // token does not disturb the caches of other instances.
        connection.execute("UPDATE session_revocations SET counter = counter + 1 WHERE id = 1");
        return true;
    });
}

std::int64_t AccountStore::revocation_counter() {
    return m_database.read([&](db::Connection& connection) {
        auto select = connection.prepare("SELECT counter FROM session_revocations WHERE id = 1");
        // Throws instead of returning 0, which a caller would take for a real count.
        if (!select.step())
            throw db::StorageError("the session revocation counter is missing");
        return select.column_int(0);
    });
}

} // namespace orvane::service::accounts
