// Password hashing beside everything else: a crowd signing in or registering never holds up
// another account's writes, right passwords sent at once all go through, one address gets
// only its share of the hashing, and registrations are throttled per address.
#include "raw_http.h"
#include "service_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::service::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTooManyAtOnce = "Too many sign-in attempts at once; try again in a moment";

struct Answer {
    int status = 0;
    std::string error;
    std::string token;
};

std::string post_text(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

Answer read_answer(RawConnection& connection) {
    const auto answer = connection.read_response(30s);
    if (!answer)
        return {};
    const auto json = nlohmann::json::parse(answer->body, nullptr, false);
    if (!json.is_object())
        return {answer->status, "", ""};
    return {answer->status, json.value("error", ""), json.value("token", "")};
}

Answer post_from(int port, const std::string& source, const std::string& path,
                 const nlohmann::json& body) {
    RawConnection connection(port, source);
    connection.send(post_text(path, body.dump()));
    return read_answer(connection);
}

class PasswordHashingTest : public SharedServiceTest<PasswordHashingTest> {
  protected:
    static int port() { return s_service->port(); }
};

// Sends every request at once, each on its own connection, and yields the answers in order.
std::vector<Answer>
all_at_once(int port, const std::vector<std::pair<std::string, std::string>>& sources_and_bodies,
            const std::string& path) {
    std::vector<Answer> answers(sources_and_bodies.size());
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < sources_and_bodies.size(); ++i) {
        clients.emplace_back([&, i] {
            answers[i] = post_from(port, sources_and_bodies[i].first, path,
                                   nlohmann::json::parse(sources_and_bodies[i].second));
        });
    }
    for (auto& client : clients)
        client.join();
    return answers;
}

TEST_F(PasswordHashingTest, ACrowdHashingPasswordsNeverHoldsUpAnotherAccountsWrite) {
    const auto writer = register_account("writer@example.com", "writers password");
    std::vector<std::pair<std::string, std::string>> registrations;
    for (int i = 0; i < 64; ++i) {
        registrations.emplace_back(
            "127.1.0." + std::to_string(i + 1),
            nlohmann::json{{"email", "crowd" + std::to_string(i) + "@example.com"},
                           {"password", "crowd password"}}
                .dump());
    }
    for (const auto& answer : all_at_once(port(), registrations, "/api/register"))
        ASSERT_EQ(answer.status, 201);
    struct Crowd {
        const char* what;
        const char* path;
        int clients;
    };
    // Each client from an address of its own, as separate people are.
    for (const auto& crowd :
         {Crowd{"signing in", "/api/auth/token", 64}, Crowd{"registering", "/api/register", 64}}) {
        std::vector<RawConnection> connections;
        for (int i = 0; i < crowd.clients; ++i) {
            const auto body =
                std::string(crowd.path) == "/api/register"
                    ? nlohmann::json{{"email", std::string("new") + std::to_string(i) + "@x.org"},
                                     {"password", "crowd password"}}
                    : nlohmann::json{{"email", "crowd" + std::to_string(i) + "@example.com"},
                                     {"password", "crowd password"}};
            connections.emplace_back(port(), "127.2.0." + std::to_string(i + 1));
            connections.back().send(post_text(crowd.path, body.dump()));
        }
        std::atomic<int> answered = 0;
        std::vector<std::thread> readers;
        for (auto& connection : connections) {
            readers.emplace_back([&] {
                if (read_answer(connection).status != 0)
                    ++answered;
            });
        }
        std::this_thread::sleep_for(20ms); // the crowd's requests are in the service
        auto http = client();
        const auto added = post_json(http, "/api/watchlist/items", R"({"symbol":"AAPL"})", writer);
        const int answered_before_the_write = answered;
        for (auto& reader : readers)
            reader.join();
        EXPECT_EQ(added.status, 200) << crowd.what;
        // The write does not queue behind the hashes: most of the crowd is still waiting.
        EXPECT_LT(answered_before_the_write, crowd.clients / 2) << crowd.what;
        EXPECT_EQ(answered, crowd.clients) << crowd.what;
    }
}

TEST_F(PasswordHashingTest, RightPasswordsSentAtOnceAreNeverTakenForFailures) {
    register_account("many@example.com", "the right password");
    const std::string body = R"({"email":"many@example.com","password":"the right password"})";
    struct Case {
        const char* source;
        int at_once;
    };
    for (const auto& c : {Case{"127.0.3.1", 8}, Case{"127.0.3.2", 16}}) {
        const std::vector<std::pair<std::string, std::string>> requests(c.at_once,
                                                                        {c.source, body});
        std::map<std::string, int> outcomes;
        for (const auto& answer : all_at_once(port(), requests, "/api/auth/token")) {
            EXPECT_TRUE(answer.status == 200 || answer.error == kTooManyAtOnce)
                << answer.status << " " << answer.error;
            ++outcomes[answer.status == 200 ? "signed in" : answer.error];
        }
        // Up to the address's share at once, every one of them signs in.
        EXPECT_GE(outcomes["signed in"], std::min(c.at_once, 8)) << c.at_once;
    }
    // And none of them counted as a failure: five wrong guesses still earn the block.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(post_from(port(), "127.0.3.2", "/api/auth/token",
                            {{"email", "many@example.com"}, {"password", "wrong"}})
                      .status,
                  401);
    }
    EXPECT_EQ(post_from(port(), "127.0.3.2", "/api/auth/token",
                        {{"email", "many@example.com"}, {"password", "wrong"}})
                  .error,
              "Too many failed sign-ins for this e-mail; try again in 15 minutes");
}

TEST_F(PasswordHashingTest, OneAddressGetsOnlyItsShareOfTheHashing) {
    register_account("share@example.com", "shares password");
    const std::string body = R"({"email":"share@example.com","password":"shares password"})";
    const std::vector<std::pair<std::string, std::string>> requests(48, {"127.0.4.1", body});
    int signed_in = 0, turned_away = 0;
    for (const auto& answer : all_at_once(port(), requests, "/api/auth/token")) {
        if (answer.status == 200)
            ++signed_in;
        if (answer.status == 429 && answer.error == kTooManyAtOnce)
            ++turned_away;
    }
    EXPECT_EQ(signed_in + turned_away, 48);
    EXPECT_GT(turned_away, 0);
    EXPECT_GE(signed_in, 8);
    // Another address is not affected by the first one's crowd.
    EXPECT_EQ(post_from(port(), "127.0.4.2", "/api/auth/token", nlohmann::json::parse(body)).status,
              200);
}

TEST_F(PasswordHashingTest, RegistrationsAreThrottledPerAddress) {
    const auto registration = [&](const std::string& source, int n) {
        return post_from(
            port(), source, "/api/register",
            {{"email", "reg" + std::to_string(n) + "@example.com"}, {"password", "a password"}});
    };
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ(registration("127.0.5.1", n).status, 201) << n;
    // Taken e-mails count too, so that probing for accounts is throttled as well.
    const auto refused = registration("127.0.5.1", 0);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.error, "Too many registrations from this address; try again in 15 minutes");
    EXPECT_EQ(registration("127.0.5.1", 100).status, 429);
    EXPECT_EQ(registration("127.0.5.2", 100).status, 201);
}

} // namespace
} // namespace orvane::service::testing
