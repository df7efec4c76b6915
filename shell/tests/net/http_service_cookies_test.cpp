// The cookie jar: cookies set by responses are kept in the file and sent back, also by
// a service created afresh (a restart of the shell).
#include "http_test_server.h"

#include <fstream>
#include <sstream>

namespace orvane::net::testing {
namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CookiesTest : public HttpServiceTest {
  protected:
    std::string url(const std::string& path) const { return m_server.origin() + path; }

    std::string cookies_seen() {
        auto r = client().fetch({{"url", url("/cookies")}});
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
        return r.ok() ? r.value().body : "";
    }

    LoopbackServer m_server{[](httplib::Server& s) {
        s.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=s3cr3t; Path=/; Max-Age=3600; HttpOnly");
            res.set_content("{}", "application/json");
        });
        s.Get("/login-then-redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "hop=1; Path=/; Max-Age=3600");
            res.set_redirect("/cookies", 302);
        });
        s.Get("/hostile-cookie", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "x=1; Path=b");
            res.set_content("{}", "application/json");
        });
        s.Get("/logout", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "sid=; Path=/; Max-Age=0");
            res.set_content("{}", "application/json");
        });
        s.Get("/cookies", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.has_header("Cookie") ? req.get_header_value("Cookie") : "",
                            "text/plain");
        });
    }};
};

TEST_F(CookiesTest, SetCookieIsStoredAndSentBackAfterARestart) {
    start_client({&m_server});
    EXPECT_EQ(cookies_seen(), "");
    ASSERT_TRUE(client().fetch({{"url", url("/login")}}).ok());
    EXPECT_EQ(cookies_seen(), "sid=s3cr3t");
    EXPECT_NE(read_file(cookie_path()).find("sid\ts3cr3t"), std::string::npos);

    start_client({&m_server}); // a new process reading the same file
    EXPECT_EQ(cookies_seen(), "sid=s3cr3t");

    ASSERT_TRUE(client().fetch({{"url", url("/logout")}}).ok());
    EXPECT_EQ(cookies_seen(), "");
    EXPECT_EQ(read_file(cookie_path()).find("sid"), std::string::npos) << read_file(cookie_path());
}

TEST_F(CookiesTest, CookieOfARedirectIsSentToItsTarget) {
    start_client({&m_server});
    auto r = client().fetch({{"url", url("/login-then-redirect")}});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().body, "hop=1");
    EXPECT_NE(read_file(cookie_path()).find("hop\t1"), std::string::npos);
}

TEST_F(CookiesTest, CorruptJarStartsEmptyAndIsReplacedOnTheNextCookie) {
    std::filesystem::create_directories(cookie_path().parent_path());
    std::ofstream(cookie_path()) << "this is not a cookie jar\n\x01\x02";
    start_client({&m_server});
    EXPECT_EQ(cookies_seen(), "");
    ASSERT_TRUE(client().fetch({{"url", url("/login")}}).ok());
    const std::string jar = read_file(cookie_path());
    EXPECT_EQ(jar.find("this is not"), std::string::npos);
    EXPECT_NE(jar.find("sid\ts3cr3t"), std::string::npos);
}

// A relative Path makes libcurl write a line whose path lacks the leading "/"; that line
// once made the loader drop the whole jar at the next start.
TEST_F(CookiesTest, AnOddCookieFromAServerDoesNotEmptyTheJarAtTheNextStart) {
    start_client({&m_server});
    ASSERT_TRUE(client().fetch({{"url", url("/login")}}).ok());
    ASSERT_TRUE(client().fetch({{"url", url("/hostile-cookie")}}).ok());
    ASSERT_NE(read_file(cookie_path()).find("\tb\tFALSE"), std::string::npos)
        << read_file(cookie_path());

    // Where libcurl sends the odd cookie is its own business; the rest of the jar stays.
    start_client({&m_server});
    EXPECT_NE(cookies_seen().find("sid=s3cr3t"), std::string::npos);
    ASSERT_TRUE(client().fetch({{"url", url("/hostile-cookie")}}).ok()); // saved once more
    start_client({&m_server});
    EXPECT_NE(cookies_seen().find("sid=s3cr3t"), std::string::npos);
}

TEST_F(CookiesTest, StartFailsWhenTheCookieFileCannotBeOpened) {
    std::filesystem::create_directories(cookie_path()); // a folder in the file's place
    HttpServiceConfig config{HttpAllowList({}), cookie_path(), "orvane://app", ""};
    EXPECT_THROW(make_http_service(config, m_dispatcher), std::runtime_error);
}

} // namespace
} // namespace orvane::net::testing
