// Proxies from the environment: HTTP_PROXY (upper case, which libcurl leaves alone)
// and NO_PROXY are honoured.
#include "http_test_server.h"

#include <cstdlib>

namespace orvane::net::testing {
namespace {

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class ProxyTest : public HttpServiceTest {
  protected:
    void SetUp() override {
        HttpServiceTest::SetUp();
        ::unsetenv("http_proxy");
        start_client({&m_origin});
    }

    // Both answer with who they are and the request target they saw.
    static void who(const char* name, httplib::Server& s) {
        s.Get(R"(.*)", [name](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(name) + " " + req.target, "text/plain");
        });
    }
    LoopbackServer m_origin{[](httplib::Server& s) { who("origin", s); }};
    LoopbackServer m_proxy{[](httplib::Server& s) { who("proxy", s); }};
};

TEST_F(ProxyTest, UpperCaseHttpProxyCarriesHttpRequests) {
    ScopedEnv proxy("HTTP_PROXY", m_proxy.origin());
    const std::string target = m_origin.origin() + "/api/x";
    auto r = client().fetch({{"url", target}});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().body, "proxy " + target); // absolute form: the proxy was asked
}

TEST_F(ProxyTest, NoProxyExemptsAHost) {
    ScopedEnv proxy("HTTP_PROXY", m_proxy.origin());
    ScopedEnv exempt("NO_PROXY", "127.0.0.1");
    auto r = client().fetch({{"url", m_origin.origin() + "/api/x"}});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().body, "origin /api/x");
}

} // namespace
} // namespace orvane::net::testing
