// Sessions through the account service with its cache, on a clock the tests move: cached
// sessions are answered without the database, a sign-out is refused at once where it was made
// and within the check interval by another service over the same database (as a second
// process would be), and a cached session still ends when it expires; on both backends.
#include "accounts/account_service.h"
#include "db/database.h"
#include "service_process.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvane::service::testing {
namespace {

using namespace std::chrono_literals;
using accounts::SessionCache;

constexpr auto kInterval = 250ms;

accounts::AccountPolicy policy() {
    accounts::AccountPolicy policy;
    policy.session_cache = {.max_age = 5s, .check_interval = kInterval, .max_entries = 100};
    return policy;
}

// One service instance: its own connections to the shared file and its own cache and clock.
struct Instance {
    explicit Instance(const db::DatabaseTarget& target,
                      const accounts::AccountPolicy& settings = policy())
        : database(target), accounts(database, settings, [this] { return now; }) {}

    bool accepts(const std::string& token) { return accounts.authenticate(token).ok(); }

    SessionCache::Clock::time_point now{std::chrono::hours(1)};
    db::Database database;
    accounts::AccountService accounts;
};

std::string sign_up(accounts::AccountService& accounts, const std::string& email) {
    auto signed_in = accounts.register_account(email, "long enough", std::nullopt, "127.0.0.1");
    EXPECT_TRUE(signed_in.ok()) << email;
    return signed_in ? signed_in->token : "";
}

std::int64_t count_rows(db::Database& database, const std::string& sql) {
    auto connection = database.acquire();
    auto select = connection->prepare(sql);
    EXPECT_TRUE(select.step());
    return select.column_int(0);
}

// On each backend: instances over one SQLite file, or over one PostgreSQL database.
class SessionRevocationTest : public BackendTest {
  protected:
    TempDir m_dir;
    TestDatabase m_database{GetParam(), m_dir.path() / "data"};
    db::DatabaseTarget m_file = m_database.target();
};

TEST_P(SessionRevocationTest, ACachedSessionIsAnsweredWithoutTheDatabaseUntilItIsTooOld) {
    Instance instance(m_file);
    const auto token = sign_up(instance.accounts, "ada@example.com");
    const auto user = instance.accounts.authenticate(token);
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user->email, "ada@example.com");
    // Gone from the database behind the cache's back (no sign-out, the counter stays).
    instance.database.write(
        [](db::Connection& connection) { connection.execute("DELETE FROM sessions"); });
    instance.now += 4s;
    ASSERT_TRUE(instance.accepts(token)); // the cached answer
    instance.now += 1s;
    EXPECT_FALSE(instance.accepts(token));
}

TEST_P(SessionRevocationTest, SignOutRevokesThatTokenAtOnceAndOnlyThatOne) {
    Instance instance(m_file);
    auto& accounts = instance.accounts;
    const auto token = sign_up(accounts, "bob@example.com");
    const auto other = accounts.sign_in("bob@example.com", "long enough", "127.0.0.1");
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(instance.accepts(token) && instance.accepts(other->token)); // both cached

    ASSERT_TRUE(accounts.sign_out(token).ok());
    EXPECT_FALSE(instance.accepts(token));
    EXPECT_TRUE(instance.accepts(other->token));
    EXPECT_EQ(count_rows(instance.database, "SELECT count(*) FROM sessions"), 1);
    EXPECT_EQ(count_rows(instance.database, "SELECT counter FROM session_revocations"), 1);

    // Signed out already, unknown, or not a token at all: refused, and nothing moves.
    for (const std::string& refused :
         {token, std::string(43, 'A'), std::string("' OR 1=1 --"), std::string()}) {
        const auto again = accounts.sign_out(refused);
        ASSERT_FALSE(again.ok()) << refused;
        EXPECT_EQ(again.error().code, ErrorCode::unauthorized);
        EXPECT_EQ(again.error().message, "Session expired or invalid; sign in again");
    }
    EXPECT_EQ(count_rows(instance.database, "SELECT counter FROM session_revocations"), 1);
    EXPECT_TRUE(instance.accepts(other->token));
}

TEST_P(SessionRevocationTest, AnotherInstanceRefusesASignedOutTokenWithinTheCheckInterval) {
    Instance first(m_file);
    Instance second(m_file);
    const auto token = sign_up(first.accounts, "cy@example.com");
    const auto bystander = sign_up(second.accounts, "dee@example.com");
    ASSERT_TRUE(first.accepts(token) && first.accepts(bystander));

    ASSERT_TRUE(second.accounts.sign_out(token).ok());
    EXPECT_FALSE(second.accepts(token));
    // The first has not read the counter since: its cached answer still stands...
    first.now += kInterval - 1ms;
    EXPECT_TRUE(first.accepts(token));
    // ...until the next read, which finds it moved.
    first.now += 1ms;
    EXPECT_FALSE(first.accepts(token));
    EXPECT_TRUE(first.accepts(bystander));
}

TEST_P(SessionRevocationTest, ACachedSessionEndsWhenTheSessionExpires) {
    auto settings = policy();
    settings.token_lifetime = 1s;
    Instance instance(m_file, settings);
    const auto token = sign_up(instance.accounts, "eve@example.com");
    ASSERT_TRUE(instance.accepts(token));
    // Stored times are whole seconds of the wall clock: wait until the session has expired,
    // with the cache's own clock standing still so that the entry stays young.
    const auto registered = std::chrono::system_clock::now();
    while (instance.accepts(token) && std::chrono::system_clock::now() - registered < 3s)
        std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(instance.accepts(token));
}

ORVANE_ON_BOTH_BACKENDS(SessionRevocationTest);

} // namespace
} // namespace orvane::service::testing
