// Requests a web page could make a browser send to the service on this machine: with its own
// Origin, or with a body a page may send unasked (text/plain, a form). They are refused
// before any route sees them, so a page can neither read data nor count failed sign-ins
// against a person; the desktop shell and clients without an Origin are served as before.
#include "raw_http.h"
#include "service_process.h"

#include <gtest/gtest.h>

namespace orvane::service::testing {
namespace {

const std::string kCrossOrigin = R"({"error":"Cross-origin requests are not accepted"})";
const std::string kNotJson = R"({"error":"Expected a JSON body"})";

RawResponse ask(int port, const std::string& method, const std::string& path,
                const std::string& headers, const std::string& body = "") {
    RawConnection connection(port);
    const std::string length =
        body.empty() ? "" : "Content-Length: " + std::to_string(body.size()) + "\r\n";
    EXPECT_TRUE(connection.send(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                                length + "\r\n" + body));
    const auto answer = connection.read_response();
    EXPECT_TRUE(answer) << method << ' ' << path << ' ' << headers;
    return answer.value_or(RawResponse{});
}

class CrossOriginTest : public SharedServiceTest<CrossOriginTest> {
  protected:
    static int port() { return s_service->port(); }
};

TEST_F(CrossOriginTest, RequestsAreJudgedByTheirOriginAndTheTypeOfTheirBody) {
    const std::string sign_in = R"({"email":"nobody@example.com","password":"wrong password"})";
    struct Case {
        const char* method;
        const char* path;
        std::string headers;
        std::string body;
        int status;
        std::string answer; // empty: any
    };
    const Case cases[] = {
        {"GET", "/api/quote/AAPL", "Origin: https://evil.example\r\n", "", 403, kCrossOrigin},
        {"GET", "/api/quote/AAPL", "Origin: null\r\n", "", 403, kCrossOrigin},
        {"GET", "/api/nowhere", "Origin: http://localhost:3000\r\n", "", 403, kCrossOrigin},
        {"POST", "/api/auth/token", "Origin: https://evil.example\r\nContent-Type: text/plain\r\n",
         sign_in, 403, kCrossOrigin},
        {"POST", "/api/auth/token", "Content-Type: text/plain\r\n", sign_in, 415, kNotJson},
        {"POST", "/api/auth/token", "Content-Type: application/x-www-form-urlencoded\r\n",
         "email=a&password=b", 415, kNotJson},
        {"POST", "/api/auth/token", "", sign_in, 415, kNotJson},
        {"POST", "/api/auth/token", "Content-Type: application/jsonp\r\n", sign_in, 415, kNotJson},
        // The shell names its own origin; JSON with parameters is JSON.
        {"GET", "/api/quote/AAPL", "Origin: orvane://app\r\n", "", 200, ""},
        {"POST", "/api/auth/token", "Content-Type: Application/JSON; charset=utf-8\r\n", sign_in,
         401, ""},
        {"POST", "/api/auth/token", "Origin: orvane://app\r\nContent-Type: application/json\r\n",
         sign_in, 401, ""},
        // A body-less request needs no type.
        {"DELETE", "/api/watchlist/items?symbol=AAPL", "", "", 401, ""},
    };
    for (const auto& c : cases) {
        const auto answer = ask(port(), c.method, c.path, c.headers, c.body);
        EXPECT_EQ(answer.status, c.status) << c.method << ' ' << c.path << ' ' << c.headers;
        if (!c.answer.empty()) {
            EXPECT_EQ(answer.body, c.answer) << c.headers;
        }
    }
}

TEST_F(CrossOriginTest, APageCannotLockAPersonOutWithFailedSignIns) {
    auto http = client();
    ASSERT_FALSE(register_account("victim@example.com", "victim password").empty());
    const std::string guess = R"({"email":"victim@example.com","password":"a guess"})";
    // Far more than the failures that block an e-mail, as a page's form posts would send them.
    for (int i = 0; i < 12; ++i) {
        ask(port(), "POST", "/api/auth/token",
            "Origin: https://evil.example\r\nContent-Type: text/plain\r\n", guess);
        ask(port(), "POST", "/api/auth/token", "Content-Type: text/plain\r\n", guess);
    }
    const auto signed_in = post_json(
        http, "/api/auth/token", R"({"email":"victim@example.com","password":"victim password"})");
    EXPECT_EQ(signed_in.status, 200) << signed_in.body;
}

TEST(CrossOriginSettings, AllowedOriginsAreServedAndOthersStillRefused) {
    TempDir dir;
    ServiceProcess service(dir.path() / "data", {"--allowed-origin", "https://app.example.com",
                                                 "--allowed-origin=http://127.0.0.1:8080"});
    for (const char* origin : {"https://app.example.com", "http://127.0.0.1:8080", "orvane://app"})
        EXPECT_EQ(
            ask(service.port(), "GET", "/api/quote/AAPL", std::string("Origin: ") + origin + "\r\n")
                .status,
            200)
            << origin;
    for (const char* origin :
         {"https://app.example.com.evil.example", "http://app.example.com", "http://127.0.0.1"})
        EXPECT_EQ(
            ask(service.port(), "GET", "/api/quote/AAPL", std::string("Origin: ") + origin + "\r\n")
                .status,
            403)
            << origin;
}

} // namespace
} // namespace orvane::service::testing
