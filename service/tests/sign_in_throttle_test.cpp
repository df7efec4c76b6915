// The sign-in throttle: guesses sent at once are all counted, a block refuses only the
// source address that earned it, and repeated blocks grow longer.
#include "accounts/login_throttle.h"
#include "accounts/throttle_store.h"
#include "db/database.h"
#include "raw_http.h"
#include "service_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace orvane::service::testing {
namespace {

using namespace std::chrono_literals;

class SignInThrottleTest : public SharedBackendServiceTest<SignInThrottleTest> {
  protected:
    // A sign-in sent from the given loopback address; yields the status and error text.
    static std::pair<int, std::string>
    sign_in_from(const std::string& source, const std::string& email, const std::string& password) {
        const auto body = nlohmann::json{{"email", email}, {"password", password}}.dump();
        RawConnection connection(s_service->port(), source);
        connection.send("POST /api/auth/token HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                        "Content-Type: application/json\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
        const auto answer = connection.read_response(20s);
        if (!answer)
            return {0, ""};
        const auto json = nlohmann::json::parse(answer->body, nullptr, false);
        return {answer->status, json.is_object() ? json.value("error", "") : ""};
    }

    // The same, sent again while the service answers that the address has too many sign-ins
    // in progress, as a client told to try again in a moment does.
    static std::pair<int, std::string> sign_in_patiently(const std::string& source,
                                                         const std::string& email,
                                                         const std::string& password) {
        for (;;) {
            auto answer = sign_in_from(source, email, password);
            if (answer.second != kTooManyAtOnce)
                return answer;
            std::this_thread::sleep_for(20ms);
        }
    }

    static constexpr const char* kTooManyAtOnce =
        "Too many sign-in attempts at once; try again in a moment";
};

TEST_P(SignInThrottleTest, ConcurrentGuessesAreAllCounted) {
    register_account("target@example.com", "the right password");
    // 120 guesses at once, the last of them right: only the first five may be checked.
    std::vector<std::thread> guesses;
    std::vector<int> statuses(120);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        guesses.emplace_back([&, i] {
            const bool last = i + 1 == statuses.size();
            statuses[i] = sign_in_from("127.0.0.1", "target@example.com",
                                       last ? "the right password" : "guess " + std::to_string(i))
                              .first;
        });
    }
    for (auto& guess : guesses)
        guess.join();
    std::map<int, int> counts;
    for (const int status : statuses)
        ++counts[status];
    EXPECT_EQ(counts[401] + counts[200], 5) << counts[401] << " x 401, " << counts[200] << " x 200";
    EXPECT_EQ(counts[429], 115);
}

TEST_P(SignInThrottleTest, ABlockRefusesOnlyTheSourceThatEarnedIt) {
    register_account("owner@example.com", "owners password");
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(sign_in_from("127.0.0.2", "owner@example.com", "guess").first, 401);
    const auto refused = sign_in_from("127.0.0.2", "owner@example.com", "owners password");
    EXPECT_EQ(refused.first, 429);
    EXPECT_EQ(refused.second, "Too many failed sign-ins for this e-mail; try again in 15 minutes");
    // The owner, from another address, still signs in.
    EXPECT_EQ(sign_in_from("127.0.0.3", "owner@example.com", "owners password").first, 200);
    // And the attacker's other e-mails are still only counted, not refused.
    EXPECT_EQ(sign_in_from("127.0.0.2", "someone@example.com", "guess").first, 401);
}

TEST_P(SignInThrottleTest, ASourceGuessingManyEmailsIsRefusedForAll) {
    register_account("bystander@example.com", "bystanders password");
    // Four guesses for each e-mail stay under the per-e-mail limit; the source's total does not.
    std::vector<std::thread> sprayers;
    std::atomic<int> wrong = 0;
    for (int e = 0; e < 25; ++e) {
        sprayers.emplace_back([&, e] {
            for (int guess = 0; guess < 4; ++guess) {
                const auto email = "spray" + std::to_string(e) + "@example.com";
                if (sign_in_patiently("127.0.0.4", email, "guess").first == 401)
                    ++wrong;
            }
        });
    }
    for (auto& sprayer : sprayers)
        sprayer.join();
    EXPECT_EQ(wrong, 100);
    const auto refused = sign_in_from("127.0.0.4", "bystander@example.com", "bystanders password");
    EXPECT_EQ(refused.first, 429);
    EXPECT_EQ(refused.second,
              "Too many failed sign-ins from this address; try again in 15 minutes");
    EXPECT_EQ(sign_in_from("127.0.0.5", "bystander@example.com", "bystanders password").first, 200);
}

// The throttle in process, over the counts of each backend.
class ThrottleCountsTest : public BackendTest {
  protected:
    TempDir m_dir;
    TestDatabase m_database{GetParam(), m_dir.path() / "data"};
};

TEST_P(ThrottleCountsTest, EachFurtherBlockLastsTwiceAsLongUpToTheCeiling) {
    using Throttle = accounts::LoginThrottle;
    db::Database database(m_database.target());
    Throttle throttle(database, {5, 15min, 15min, 2h}, {100, 15min, 15min, 2h},
                      {20, 15min, 15min, 2h});
    auto now = Throttle::Clock::time_point{} + 1h;
    const auto earn_block = [&] {
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(throttle.admit("a@example.com", "10.0.0.1", now));
            throttle.failed("a@example.com", "10.0.0.1", now);
        }
        const auto refusal = throttle.admit("a@example.com", "10.0.0.1", now);
        EXPECT_TRUE(refusal);
        return refusal ? refusal->remaining : Throttle::Clock::duration{};
    };
    const std::chrono::minutes expected[] = {15min, 30min, 60min, 120min, 120min};
    for (const auto block : expected) {
        EXPECT_EQ(earn_block(), block);
        // Another source is never refused for this e-mail.
        EXPECT_FALSE(throttle.admit("a@example.com", "10.0.0.2", now));
        throttle.abandoned("a@example.com", "10.0.0.2");
        now += block;
    }
    // A success from the source ends its blocks: the next ones start short again.
    EXPECT_FALSE(throttle.admit("a@example.com", "10.0.0.1", now));
    throttle.succeeded("a@example.com", "10.0.0.1");
    EXPECT_EQ(earn_block(), 15min);
}

// Two instances sharing one database count failures of one key at the same time: none
// is lost, and the block comes at exactly the limit.
TEST_P(ThrottleCountsTest, FailuresCountedByInstancesAtOnceAllCount) {
    db::Database first(m_database.target());
    db::Database second(m_database.target());
    accounts::ThrottleStore stores[] = {accounts::ThrottleStore(first),
                                        accounts::ThrottleStore(second)};
    constexpr int kThreads = 8;
    constexpr int kEach = 25;
    const accounts::ThrottleRule rule{kThreads * kEach, 1h, 15min, 2h};
    const auto now = accounts::to_millis(accounts::LoginThrottle::Clock::now());
    std::atomic<int> blocks_seen = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const auto counted =
                    stores[t % 2].count_failure("shared key", rule, now + t * kEach + i);
                if (counted.count.blocked_until > 0 && counted.count.failures == 0)
                    ++blocks_seen;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    const auto count = stores[0].find("shared key");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->blocks, 1);
    EXPECT_EQ(count->failures, 0);
    EXPECT_GT(count->blocked_until, now);
    // Only the last failure counted reached the limit; the ones after the block found it.
    EXPECT_EQ(blocks_seen, 1);
}

ORVANE_ON_BOTH_BACKENDS(SignInThrottleTest);
ORVANE_ON_BOTH_BACKENDS(ThrottleCountsTest);

} // namespace
} // namespace orvane::service::testing
