// Registration, sign-in, sign-out and the current user, end to end against the real service.
#include "raw_http.h"
#include "service_process.h"

#include <gtest/gtest.h>

namespace orvane::service::testing {
namespace {

// The tests in this suite each register addresses that no other test here uses, so an account or a
// failed sign-in left by one cannot change what another sees. A new test should bring its own
// address too.
class AccountsTest : public SharedBackendServiceTest<AccountsTest> {};

// Registers with padded, mixed-case input and expects the trimmed, lower-cased address and the
// trimmed name, then checks that the current-user route and a later sign-in return exactly the
// same user object.
TEST_P(AccountsTest, RegisterSignInAndMeAgree) {
    auto http = client();
    const auto registered =
        post_json(http, "/api/register",
                  R"({"email":"  Ada@Example.COM ","password":"correct horse","name":"  Ada "})");
    // Stops the test on any other status, because the const lookups below need "user" and "token"
    // to be present in the reply.
    ASSERT_EQ(registered.status, 201) << registered.body;
    const auto& user = registered.body["user"];
    EXPECT_EQ(user["email"], "ada@example.com");
    EXPECT_EQ(user["name"], "Ada");
    const std::string token = registered.body["token"];
    // 256 bits at 6 bits a character come to 42.67, rounded up to 43. The search after it finds
    // any character outside the URL-safe alphabet, such as '+', '/' or '='.
    EXPECT_EQ(token.size(), 43u); // 32 bytes in base64url without padding
    EXPECT_EQ(
        token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);

    const auto me = get_json(http, "/api/auth/me", token);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.body["user"], user);

    // Any spelling of the address signs in; each sign-in issues a new, working token.
    const auto signed_in = post_json(http, "/api/auth/token",
                                     R"({"email":"ADA@example.com","password":"correct horse"})");
    ASSERT_EQ(signed_in.status, 200) << signed_in.body;
    EXPECT_EQ(signed_in.body["user"], user);
    const std::string second_token = signed_in.body["token"];
    EXPECT_NE(second_token, token);
    EXPECT_EQ(get_json(http, "/api/auth/me", second_token).status, 200);
    // The first token must survive the second sign-in: sessions of one account live side by side.
    EXPECT_EQ(get_json(http, "/api/auth/me", token).status, 200);
}

// The field has to be absent altogether; a null or an empty string under "name" would fail the
// check.
TEST_P(AccountsTest, RegistrationWithoutNameHasNoName) {
    auto http = client();
    const auto registered =
        post_json(http, "/api/register", R"({"email":"noname@example.com","password":"12345678"})");
    ASSERT_EQ(registered.status, 201) << registered.body;
    EXPECT_FALSE(registered.body["user"].contains("name"));
}

// Each refusal is pinned by both status and exact message. The account registered first exists
// only for the 409 case at the end of the table, which spells its address in capitals to show that
// uniqueness ignores case.
TEST_P(AccountsTest, RegistrationFailuresSayWhy) {
    auto http = client();
    ASSERT_EQ(
        post_json(http, "/api/register", R"({"email":"taken@example.com","password":"12345678"})")
            .status,
        201);
    struct Case {
        const char* body;
        int status;
        const char* error;
    };
    // Every body but the last breaks one rule and is otherwise valid, so the expected message does
    // not depend on the order of the checks. The accented password has seven characters in 14
    // UTF-8 bytes, so a check that counted bytes would let it through.
    const Case cases[] = {
        {R"({"password":"12345678"})", 400, "email is required"},
        {R"({"email":"x@example.com"})", 400, "password is required"},
        {R"({"email":7,"password":"12345678"})", 400, "email must be a string"},
        {R"({"email":"not-an-address","password":"12345678"})", 400,
         "email must be an e-mail address such as name@example.com"},
        {R"({"email":"a@b","password":"12345678"})", 400,
         "email must be an e-mail address such as name@example.com"},
        {R"({"email":"a b@example.com","password":"12345678"})", 400,
         "email must be an e-mail address such as name@example.com"},
        {R"({"email":"x@example.com","password":"1234567"})", 400,
         "password must be at least 8 characters"},
        // Eight characters, more bytes: the length counts characters.
        {R"({"email":"x@example.com","password":"ééééééé"})", 400,
         "password must be at least 8 characters"},
        {R"({"email":"x@example.com","password":"12345678","name":5})", 400,
         "name must be a string"},
        {R"({"email":"TAKEN@example.com","password":"12345678"})", 409,
         "An account with this e-mail already exists"},
    };
    for (const auto& c : cases) {
        const auto reply = post_json(http, "/api/register", c.body);
        EXPECT_EQ(reply.status, c.status) << c.body;
        // value() falls back to an empty string when "error" is missing, so a wrong reply fails
        // this one comparison and the loop goes on to the remaining cases.
        EXPECT_EQ(reply.body.value("error", ""), c.error) << c.body;
    }
}

TEST_P(AccountsTest, BadCredentialsAndTokensAre401) {
    auto http = client();
    ASSERT_EQ(post_json(http, "/api/register",
                        R"({"email":"bob@example.com","password":"bobs password"})")
                  .status,
              201);

    // A wrong password and an unknown address must get the same status and text, so the reply does
    // not tell which addresses have accounts.
    for (const char* body : {R"({"email":"bob@example.com","password":"wrong password"})",
                             R"({"email":"nobody@example.com","password":"bobs password"})"}) {
        const auto reply = post_json(http, "/api/auth/token", body);
        EXPECT_EQ(reply.status, 401) << body;
        EXPECT_EQ(reply.body.value("error", ""), "Wrong e-mail or password");
        EXPECT_FALSE(reply.body.contains("token"));
    }

    // Sending no token and sending a bad one are told apart by their messages, though both are
    // 401.
    const auto missing = get_json(http, "/api/auth/me");
    EXPECT_EQ(missing.status, 401);
    EXPECT_EQ(missing.body.value("error", ""), "Sign-in required");
    for (const char* token :
         {"not-a-token", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "' OR 1=1 --"}) {
        const auto reply = get_json(http, "/api/auth/me", token);
        EXPECT_EQ(reply.status, 401) << token;
        EXPECT_EQ(reply.body.value("error", ""), "Session expired or invalid; sign in again");
    }
    // The raw client is used to send another authorization scheme. The first check is that a
    // response arrived at all, since the result may not be dereferenced otherwise.
    auto basic = http.Get("/api/auth/me", {{"Authorization", "Basic Ym9iOnB3"}});
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->status, 401);
}

TEST_P(AccountsTest, RepeatedFailedSignInsAreRefusedForAWhile) {
    auto http = client();
    ASSERT_EQ(post_json(http, "/api/register",
                        R"({"email":"carol@example.com","password":"carols password"})")
                  .status,
              201);
    // All five wrong guesses still get the ordinary 401; the limit shows only on the attempt after
    // them.
    for (int attempt = 0; attempt < 5; ++attempt) {
        EXPECT_EQ(post_json(http, "/api/auth/token",
                            R"({"email":"carol@example.com","password":"guess"})")
                      .status,
                  401);
    }
    // Refused now even with the right password, and for another spelling of the address.
    const auto refused = post_json(http, "/api/auth/token",
                                   R"({"email":"Carol@Example.com","password":"carols password"})");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body.value("error", ""),
              "Too many failed sign-ins for this e-mail; try again in 15 minutes");
    // Other accounts are not affected.
    ASSERT_EQ(post_json(http, "/api/register",
                        R"({"email":"dave@example.com","password":"daves password"})")
                  .status,
              201);
    // This sign-in goes through the same client right after the 429, so the refusal is tied to the
    // address and not to the connection.
    EXPECT_EQ(post_json(http, "/api/auth/token",
                        R"({"email":"dave@example.com","password":"daves password"})")
                  .status,
              200);
}

TEST_P(AccountsTest, SignOutRevokesThatTokenOnly) {
    auto http = client();
    const auto token = register_account("erin@example.com", "erins password");
    // A second session of the same account, there to show that signing out ends one token and
    // leaves the account's others working.
    const auto other = post_json(http, "/api/auth/token",
                                 R"({"email":"erin@example.com","password":"erins password"})");
    ASSERT_EQ(other.status, 200);
    const std::string other_token = other.body["token"];
    ASSERT_EQ(get_json(http, "/api/auth/me", token).status, 200); // now cached by the service

    // A 204 without a body, on a connection that then carries on with the next request.
    RawConnection connection(s_service->port());
    // Both requests go out in one write, so the second is already waiting when the first is
    // answered. Stray body bytes after the 204 would be read as the start of the next response and
    // break it.
    ASSERT_TRUE(connection.send("POST /api/auth/signout HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Authorization: Bearer " +
                                token +
                                "\r\nContent-Length: 0\r\n\r\n"
                                "GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Authorization: Bearer " +
                                token + "\r\n\r\n"));
    const auto signed_out = connection.read_response();
    ASSERT_TRUE(signed_out);
    EXPECT_EQ(signed_out->status, 204);
    // HTTP does not allow a Content-Length header on a 204 response, not even one of 0.
    EXPECT_EQ(signed_out->head.find("Content-Length"), std::string::npos) << signed_out->head;
    // This answers the request that followed on the same connection with the same token, so the
    // sign-out has to take effect before the very next request is handled.
    const auto after = connection.read_response();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 401);
    EXPECT_EQ(after->body, R"({"error":"Session expired or invalid; sign in again"})");

    EXPECT_EQ(get_json(http, "/api/watchlist/items", token).status, 401);
    EXPECT_EQ(get_json(http, "/api/auth/me", other_token).status, 200);
    struct Case {
        std::string token;
        const char* error;
    };
    // Signing out is not idempotent: a second try with the same token is a 401, just like a token
    // that was never issued, while an empty token counts as none.
    const Case refused[] = {
        {token, "Session expired or invalid; sign in again"}, // signed out already
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
         "Session expired or invalid; sign in again"},
        {"", "Sign-in required"},
    };
    for (const auto& c : refused) {
        const auto reply = post_json(http, "/api/auth/signout", "", c.token);
        EXPECT_EQ(reply.status, 401) << c.token;
        EXPECT_EQ(reply.body.value("error", ""), c.error) << c.token;
    }
    // Checked again because the refused sign-outs above must not have ended the other session
    // either.
    EXPECT_EQ(get_json(http, "/api/auth/me", other_token).status, 200);
}

// TEST_P only defines the tests; GoogleTest runs them once their suite is instantiated.
ORVANE_ON_BOTH_BACKENDS(AccountsTest);

} // namespace
} // namespace orvane::service::testing
