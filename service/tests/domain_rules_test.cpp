// Domain rules tested in process: time stamps, e-mail and symbol forms, the sign-in
// throttle over time, token expiry and the migration runner.
#include "accounts/account_service.h"
#include "accounts/login_throttle.h"
#include "core/validation.h"
#include "db/database.h"
#include "db/migrations.h"
#include "service_process.h"

#include <gtest/gtest.h>

namespace orvane::service {
namespace {

TEST(Validation, Iso8601Times) {
    for (const char* good :
         {"2024-05-01T00:00:00.000Z", "2024-02-29T23:59:59Z", "2000-02-29T12:00Z",
          "2024-05-01T00:00:00+02:00", "2024-05-01T00:00:00.123456789-05:30"}) {
        EXPECT_TRUE(is_iso8601_time(good)) << good;
    }
    // Each entry breaks one rule. 1900 is divisible by 100 but not by 400, so it has no 29
    // February, while 2000 in the list above does. A time without a zone is refused too, as it
    // names no single instant.
    for (const char* bad :
         {"", "2024-05-01", "2023-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "2024-13-01T00:00:00Z",
          "2024-04-31T00:00:00Z", "2024-05-01T24:00:00Z", "2024-05-01T00:60:00Z",
          "2024-05-01T00:00:00", "2024-05-01T00:00:00.Z", "2024-05-01 00:00:00Z",
          "2024-05-01T00:00:00Zjunk", "2024-05-01T00:00:00+0200", "+2024-05-01T00:00:00Z"}) {
        EXPECT_FALSE(is_iso8601_time(bad)) << bad;
    }
}

TEST(Validation, PurchaseTimesAreStoredInOneFormAndNeverInTheFuture) {
    // 2024-05-10T15:00:00Z.
    constexpr std::int64_t kNow = 1715353200;
    struct Case {
        const char* given;
        const char* stored; // nullptr: refused
    };
    // Offsets are applied before the date is judged. 00:00 at +02:00 becomes 22:00 of the day
    // before, and 23:00 on the 11th at -02:00 becomes 01:00 on the 12th, which is refused. Digits
    // past the millisecond are cut, not rounded: .1239 becomes .123. The limit is the end of the
    // next UTC day, not 24 hours from now, which would be 15:00 on the 11th.
    const Case cases[] = {
        {"2024-05-01T00:00:00.000Z", "2024-05-01T00:00:00.000Z"},
        {"2024-05-01t00:00z", "2024-05-01T00:00:00.000Z"},
        {"2024-05-01T00:00:00.1239Z", "2024-05-01T00:00:00.123Z"},
        {"2024-05-01T00:00:00+02:00", "2024-04-30T22:00:00.000Z"},
        {"2024-12-31T23:30:00-01:00", nullptr}, // 2025 in UTC: the future
        {"2024-03-01T01:00:00+02:00", "2024-02-29T23:00:00.000Z"},
        {"2024-05-11T23:59:59.999Z", "2024-05-11T23:59:59.999Z"}, // one day of grace
        {"2024-05-12T00:00:00.000Z", nullptr},
        {"2024-05-11T23:00:00-02:00", nullptr}, // the 12th in UTC
        {"0000-01-01T00:30:00+01:00", nullptr}, // before year 0 in UTC
        {"2024-02-30T00:00:00.000Z", nullptr},
    };
    for (const auto& c : cases) {
        const auto stored = normalize_purchased_at(c.given, kNow);
        if (c.stored) {
            // A wrongly refused time puts its error message into the comparison, so the failure
            // output shows the reason.
            EXPECT_EQ(stored ? stored.value() : stored.error().message, c.stored) << c.given;
        } else {
            EXPECT_FALSE(stored) << c.given;
        }
    }
    EXPECT_EQ(normalize_purchased_at("2024-05-12T00:00:00.000Z", kNow).error().message,
              "Purchase date cannot be in the future");
}

TEST(Validation, AmountsNamesAndNotesHaveBounds) {
    // The upper bound is exclusive: 1e12 itself is refused, the whole number just below it passes.
    EXPECT_TRUE(check_shares(999999999999.0));
    EXPECT_FALSE(check_shares(1e12));
    EXPECT_TRUE(check_cost_basis(999999999999.0));
    EXPECT_FALSE(check_cost_basis(1e12));
    for (const char* bad : {"a\x01b", "tab\there", "del\x7f", "c1\xc2\x85", "nul"}) {
        std::string name = bad;
        // A NUL would end the C string early, so the list carries a marker word, and the real
        // three-byte value is built here with an explicit length.
        if (name == "nul")
            name = std::string("a\0b", 3);
        const auto normalized = normalize_name(name);
        ASSERT_FALSE(normalized) << name;
        EXPECT_EQ(normalized.error().message, "name must not contain control characters");
    }
    // Trimming comes before the control character check; otherwise the trailing newline would have
    // the name refused.
    EXPECT_EQ(normalize_name(" Zoë \n").value(), "Zoë");
    EXPECT_TRUE(normalize_notes(std::string(500, 'n')));
    // The length is taken after trimming: 502 characters come in, 500 count.
    EXPECT_TRUE(normalize_notes(std::string(500, 'n') + "  "));
    // Counted in characters, not bytes.
    std::string accented;
    for (int i = 0; i < 500; ++i)
        accented += "\xc3\xa9";
    // 500 characters of two bytes each make 1000 bytes, which a limit on bytes would refuse.
    EXPECT_TRUE(normalize_notes(accented));
    EXPECT_FALSE(normalize_notes(std::string(501, 'n')));
}

TEST(Validation, EmailsAndSymbolsNormalise) {
    EXPECT_EQ(normalize_email(" Ann.Lee+tag@Mail.Example.ORG\t").value(),
              "ann.lee+tag@mail.example.org");
    // The domain needs at least one dot and no empty label, so "ann@example" and
    // "ann@example..com" both fail. The newline in "a\nb" is inside the address, where trimming
    // does not reach it.
    for (const char* bad :
         {"", "@example.com", "ann@", "ann@example", "ann@.example.com", "ann@example..com",
          "ann@-example.com", ".ann@example.com", "a\nb@example.com", "a<b>@example.com"}) {
        EXPECT_FALSE(normalize_email(bad)) << bad;
    }
    EXPECT_EQ(normalize_symbol(" brk.b ").value(), "BRK.B");
    EXPECT_EQ(normalize_symbol("^gspc").value(), "^GSPC");
    EXPECT_EQ(normalize_symbol("eurusd=x").value(), "EURUSD=X");
    // 20 characters is the longest symbol accepted; 21 are refused below.
    EXPECT_TRUE(normalize_symbol(std::string(20, 'A')));
    for (const char* bad : {"", "   ", "A B", "AAPL;", "A'", "\xc3\xa9", "A/B"})
        EXPECT_FALSE(normalize_symbol(bad)) << bad;
    EXPECT_FALSE(normalize_symbol(std::string(21, 'A')));
}

// The parts that keep their state in the database, on each backend.
class StoredDomainRules : public testing::BackendTest {
  protected:
    // Must stay above m_database, whose initialiser uses this path. Members are destroyed in
    // reverse order, so the database object also goes before its folder.
    testing::TempDir m_dir;
    testing::TestDatabase m_database{GetParam(), m_dir.path() / "data"};
};

TEST_P(StoredDomainRules, TheThrottleLocksAfterRepeatedFailuresAndForgetsOldOnes) {
    using namespace std::chrono_literals;
    using Throttle = accounts::LoginThrottle;
    db::Database database(m_database.target());
    // Only 14 attempts are admitted in the whole test, fewer than the 20 and 100 of the other two
    // limits, so the limit of 3 is the one that can refuse here.
    Throttle throttle(database, {3, 10min, 5min, 5min}, {100, 10min, 5min, 5min},
                      {20, 10min, 5min, 5min});
    const auto start = Throttle::Clock::time_point{} + 1h;
    const std::string from = "10.0.0.1";
    // A wrong sign-in: refused, or admitted and then failed.
    const auto refused = [&](const std::string& email, Throttle::Clock::time_point at) {
        // Every attempt asks admit() first and reports failed() only if it was let in, so a
        // refused attempt is not reported as another failure.
        const auto refusal = throttle.admit(email, from, at);
        if (!refusal)
            throttle.failed(email, from, at);
        // Gives the time left on the lock, or nothing when the attempt was admitted; EXPECT_FALSE
        // on the result therefore means "let in".
        return refusal ? std::optional(refusal->remaining) : std::nullopt;
    };

    // Failures spread wider than the window never lock.
    EXPECT_FALSE(refused("slow", start));
    EXPECT_FALSE(refused("slow", start + 6min));
    EXPECT_FALSE(refused("slow", start + 12min));
    // The failure at the start is now 12 minutes old, outside the 10 minutes, which leaves those
    // at 6 and 12 minutes. Were it still counted, this attempt would meet three failures and be
    // refused.
    EXPECT_FALSE(refused("slow", start + 12min));

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(refused("fast", start + std::chrono::seconds(i)));
    // The third failure came at 2 s, so the lock ends at 5 min 2 s. Asked at 1 min, 4 min 2 s
    // remain.
    EXPECT_EQ(refused("fast", start + 1min), 5min - 1min + 2s);
    // One second after the lock has ended.
    EXPECT_FALSE(refused("fast", start + 5min + 3s));
    EXPECT_FALSE(refused("other", start + 1min));

    // A success clears the count.
    EXPECT_FALSE(refused("mixed", start));
    EXPECT_FALSE(refused("mixed", start));
    // Two failures are on record, one short of a lock, so this attempt is admitted and can then be
    // reported as a success.
    EXPECT_FALSE(throttle.admit("mixed", from, start));
    throttle.succeeded("mixed", from);
    EXPECT_FALSE(refused("mixed", start));
    // This line proves the clearing: with the two older failures still counted, the one just made
    // would be the third and this attempt would be refused.
    EXPECT_FALSE(refused("mixed", start));
}

TEST_P(StoredDomainRules, ExpiredTokensAreRefused) {
    db::Database database(m_database.target());
    accounts::AccountPolicy policy;
    // With a lifetime of zero the token has run out by the time it is checked. The policy must be
    // set before the service is built from it.
    policy.token_lifetime = std::chrono::seconds(0);
    accounts::AccountService service(database, policy);
    const auto signed_in =
        service.register_account("exp@example.com", "12345678", std::nullopt, "127.0.0.1");
    ASSERT_TRUE(signed_in);
    const auto checked = service.authenticate(signed_in->token);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().code, ErrorCode::unauthorized);
}

TEST(Connection, EnforcesForeignKeysAndSyncsEveryCommit) {
    testing::TempDir dir;
    db::Database database(dir.path() / "settings.db");
    auto connection = database.acquire();
    // Reads the setting on the very connection under test, since foreign_keys and synchronous
    // belong to a connection in SQLite, not to the file. Values come back as text, hence "1" and
    // "2" below.
    const auto pragma = [&](const std::string& name) {
        auto statement = connection->prepare("PRAGMA " + name);
        EXPECT_TRUE(statement.step());
        return statement.column_text(0);
    };
    EXPECT_EQ(pragma("journal_mode"), "wal");
    EXPECT_EQ(pragma("foreign_keys"), "1");
    EXPECT_EQ(pragma("synchronous"), "2"); // FULL
    // A holding of an account that does not exist is refused, and the failed transaction
    // leaves nothing behind.
    {
        // Never committed, so leaving the block rolls it back. The statement is declared after it
        // and is thus destroyed before the transaction ends.
        db::Transaction transaction(*connection);
        auto insert = connection->prepare(
            "INSERT INTO holdings (user_id, symbol, shares, cost_basis, purchased_at, created_at) "
            "VALUES (42, 'A', 1, 1, '2024-05-01T00:00:00Z', 0)");
        EXPECT_THROW(insert.run(), db::StorageError);
    }
    auto count = connection->prepare("SELECT count(*) FROM holdings");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.column_int(0), 0);
}

TEST_P(StoredDomainRules, StatementsOfOneTextOpenAtOnceAreIndependent) {
    // A bare connection instead of a db::Database, so that the test works with tables it creates
    // itself.
    const auto opened = db::open_connection(m_database.target());
    auto& connection = *opened;
    connection.execute("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2), (3);");
    const std::string sql = "SELECT x FROM t WHERE x >= ? ORDER BY x";
    // For each row of the outer query, the same query again from that row on.
    auto outer = connection.prepare(sql);
    outer.bind_all(std::int64_t{1});
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    while (outer.step()) {
        const auto x = outer.column_int(0);
        // The same SQL text is prepared while the outer statement is still stepping. If both
        // shared one underlying statement, binding here would reset the outer query and the pairs
        // would come out wrong.
        auto inner = connection.prepare(sql);
        inner.bind_all(x);
        while (inner.step())
            pairs.emplace_back(x, inner.column_int(0));
    }
    // Row 1 pairs with 1, 2 and 3, row 2 with 2 and 3, row 3 with itself: six pairs in order.
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{1, 1}, {1, 2}, {1, 3},
                                                                         {2, 2}, {2, 3}, {3, 3}};
    EXPECT_EQ(pairs, expected);
}

TEST_P(StoredDomainRules, MigrationsApplyOnceAndRefuseANewerDatabase) {
    const auto opened = db::open_connection(m_database.target());
    auto& connection = *opened;
    const auto step = [](std::string_view name, std::string_view sql) {
        // One SQL text fills both SQL members, as these statements are valid on either backend.
        return db::Migration{name, sql, sql};
    };
    const std::vector<db::Migration> migrations = {step("1.sql", "CREATE TABLE a (x INTEGER);"),
                                                   step("2.sql", "CREATE TABLE b (y INTEGER);")};
    // The tables of these steps (the version table of PostgreSQL is not one of them).
    const auto tables_named = [&](const std::string& names) {
        // The names are spliced into the query as a bracketed SQL list, so callers pass literals
        // with their quotes. Each dialect keeps its list of tables in a different place.
        auto count = connection.prepare(
            connection.dialect() == db::Dialect::sqlite
                ? "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN " + names
                : "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public' "
                  "AND table_name IN " +
                      names);
        EXPECT_TRUE(count.step());
        return count.column_int(0);
    };
    db::apply_migrations(connection, {migrations[0]});
    EXPECT_EQ(tables_named("('a', 'b')"), 1);
    // Running the first step again would fail, because table a already exists; success shows that
    // applied steps are remembered.
    db::apply_migrations(connection, migrations); // only the second one runs
    db::apply_migrations(connection, migrations);
    EXPECT_EQ(tables_named("('a', 'b')"), 2);

    // A failing migration leaves nothing of itself behind.
    const std::vector<db::Migration> broken = {migrations[0], migrations[1],
                                               step("3.sql", "CREATE TABLE c (z INTEGER); BOGUS;")};
    // The first statement of step 3 is valid and the second is not, so table c can only be absent
    // afterwards if the whole step was undone.
    EXPECT_THROW(db::apply_migrations(connection, broken), db::StorageError);
    EXPECT_EQ(tables_named("('c')"), 0);

    // The database has two steps applied but this list knows only one, which is how a database
    // written by a newer program looks.
    EXPECT_THROW(db::apply_migrations(connection, {migrations[0]}), db::StorageError);
}

ORVANE_ON_BOTH_BACKENDS(StoredDomainRules);

} // namespace
} // namespace orvane::service
