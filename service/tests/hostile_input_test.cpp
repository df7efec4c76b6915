// Input meant to break the service: SQL in values, oversized, malformed and non-UTF-8
// bodies, hostile query strings. Every answer must stay a JSON error and the data intact.
#include "service_process.h"

#include <gtest/gtest.h>

namespace orvane::service::testing {
namespace {

// Sends input that could upset SQL, the body reader, the JSON parser or text handling, and checks
// the status and the JSON error of the answers. One account, registered in SetUpService, lends its
// token to the tests that need a signed-in user. Several tests end by using that account again,
// which shows that the service still runs and its data is still there.
class HostileInputTest : public SharedBackendServiceTest<HostileInputTest> {
  public:
    static void SetUpService() { s_token = register_account("eve@example.com", "eves password"); }

  protected:
    static inline std::string s_token;
};

TEST_P(HostileInputTest, SqlInValuesIsDataNotCode) {
    auto http = client();
    // None of these has the form of a symbol, so both adding and removing stop at validation with
    // 400.
    for (const char* symbol :
         {"'; DROP TABLE users; --", "A' OR '1'='1", "AAPL;DELETE FROM holdings"}) {
        const auto reply = post_json(http, "/api/watchlist/items",
                                     nlohmann::json{{"symbol", symbol}}.dump(), s_token);
        EXPECT_EQ(reply.status, 400) << symbol;
        EXPECT_EQ(
            delete_json(http, "/api/watchlist/items?symbol=" + percent_encode(symbol), s_token)
                .status,
            400);
    }
    // Text fields that accept such characters store them verbatim.
    const std::string notes = "x'); DELETE FROM holdings WHERE ('1'='1";
    const auto added = post_json(http, "/api/portfolio/holdings",
                                 nlohmann::json{{"symbol", "AAPL"},
                                                {"shares", 1},
                                                {"costBasis", 2},
                                                {"purchasedAt", "2024-05-01T00:00:00.000Z"},
                                                {"notes", notes}}
                                     .dump(),
                                 s_token);
    ASSERT_EQ(added.status, 201) << added.body;
    EXPECT_EQ(added.body["holding"]["notes"], notes);
    const std::string name = "Robert'); DROP TABLE users;--";
    const auto registered = post_json(
        http, "/api/register",
        nlohmann::json{{"email", "bobby@example.com"}, {"password", "12345678"}, {"name", name}}
            .dump());
    ASSERT_EQ(registered.status, 201);
    EXPECT_EQ(registered.body["user"]["name"], name);

    EXPECT_EQ(get_json(http, "/api/auth/me", s_token).status, 200);
    // Exactly the one holding added above: no DELETE in the texts was carried out, and no other
    // test adds holdings for this account.
    EXPECT_EQ(get_json(http, "/api/portfolio/holdings", s_token).body["holdings"].size(), 1u);
}

TEST_P(HostileInputTest, BodiesOverTheLimitAre413) {
    auto http = client();
    // A body of exactly 64 KiB is read (and judged on its content); one byte more is not.
    const std::string prefix = R"({"email":"x@example.com","password":"12345678","pad":")";
    const std::string suffix = "\"}";
    // The padding fills whatever the prefix and suffix leave of 65536 bytes. The service ignores
    // the unknown "pad" member, so the registration succeeds with 201.
    const std::string at_limit =
        prefix + std::string(64 * 1024 - prefix.size() - suffix.size(), 'p') + suffix;
    ASSERT_EQ(at_limit.size(), 64u * 1024);
    EXPECT_EQ(post_json(http, "/api/register", at_limit).status, 201);

    // The first body is one byte over the limit, the second far over it. Each gets a new client,
    // since a refusal may end the connection before the body has been sent.
    for (const auto& body : {at_limit + " ", std::string(10 * 1024 * 1024, '{')}) {
        auto fresh = client();
        const auto reply = post_json(fresh, "/api/auth/token", body);
        EXPECT_EQ(reply.status, 413) << body.size();
        EXPECT_EQ(reply.body.value("error", ""), "Request body is larger than 64 KiB");
    }

    // A chunked body announces no length, so it cannot be held to the limit: it is refused.
    auto chunked = client();
    const std::string piece(16 * 1024, ' ');
    // Given a content provider without a length, the client sends the body in chunks.
    auto result = chunked.Post(
        "/api/register",
        [&](std::size_t offset, httplib::DataSink& sink) {
            // Called again with the number of bytes sent so far: one piece at offset 0, then the
            // end. 16 KiB is below the limit, so the refusal is about the missing length and not
            // the size.
            if (offset >= piece.size()) {
                sink.done();
                return true;
            }
            return sink.write(piece.data(), piece.size());
        },
        "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 411);
    EXPECT_EQ(nlohmann::json::parse(result->body, nullptr, false).value("error", ""),
              "Request body must be sent with a Content-Length");
}

TEST_P(HostileInputTest, MalformedJsonIs400) {
    auto http = client();
    struct Case {
        std::string body;
        const char* error;
    };
    // The bytes FF and FE never occur in UTF-8, and C3 must be followed by a continuation byte,
    // which 28 is not; both make the JSON invalid. The 30000 nested arrays are valid JSON of 60000
    // bytes, just within the body limit. They must be parsed without exhausting the stack, and are
    // then refused for not being an object.
    const Case cases[] = {
        {"", "request body is not valid JSON"},
        {"{bad", "request body is not valid JSON"},
        {R"({"email":"a@b.co","password":"12345678"} trailing)", "request body is not valid JSON"},
        {"{\"email\":\"\xff\xfe@example.com\",\"password\":\"12345678\"}",
         "request body is not valid JSON"},
        {"{\"email\":\"a@example.com\",\"password\":\"12345678\",\"name\":\"\xc3\x28\"}",
         "request body is not valid JSON"},
        {"[1,2,3]", "request body must be a JSON object"},
        {"null", "request body must be a JSON object"},
        {"\"text\"", "request body must be a JSON object"},
        {std::string(30000, '[') + std::string(30000, ']'), "request body must be a JSON object"},
    };
    for (const auto& c : cases) {
        // Both routes take a body without a token, and must word the errors alike.
        for (const char* path : {"/api/register", "/api/auth/token"}) {
            const auto reply = post_json(http, path, c.body);
            EXPECT_EQ(reply.status, 400) << path << ' ' << c.body.substr(0, 60);
            EXPECT_EQ(reply.body.value("error", ""), c.error) << c.body.substr(0, 60);
        }
    }
    const auto watch = post_json(http, "/api/watchlist/items", "{\"symbol\":\"\xff\"}", s_token);
    EXPECT_EQ(watch.status, 400);
}

TEST_P(HostileInputTest, InvalidUtf8InQueriesAndPathsStillGetsJsonAnswers) {
    auto http = client();
    const auto watch = delete_json(http, "/api/watchlist/items?symbol=%FF%FE", s_token);
    EXPECT_EQ(watch.status, 400);
    EXPECT_FALSE(watch.body.is_discarded());
    // %C0%AF is an overlong form of a slash and not valid UTF-8. The status is left open for these
    // routes; what counts is that the answer can be parsed as JSON even when the input cannot be
    // repeated in it as text.
    for (const char* path :
         {"/api/quote/%FF%FE", "/api/quote/%C3%28/chart?range=1d", "/api/search?q=%FF",
          "/api/news?q=%C0%AF&limit=3", "/api/quote/batch?symbols=%FF,AAPL", "/downloads/%FF"}) {
        const auto reply = get_json(http, path);
        EXPECT_GE(reply.status, 200) << path;
        EXPECT_FALSE(reply.body.is_discarded()) << path;
    }
    // The service is still healthy.
    EXPECT_EQ(get_json(http, "/api/auth/me", s_token).status, 200);
}

ORVANE_ON_BOTH_BACKENDS(HostileInputTest);

} // namespace
} // namespace orvane::service::testing
