// Proxies from the environment: HTTP_PROXY (upper case, which libcurl leaves alone)
// and NO_PROXY are honoured; a proxy chosen by the caller is not.
#include "http_test_server.h"

#include <atomic>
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

// A page-chosen proxy or certificate relaxation would take an admitted URL, cookies
// included, past the allow-list: refused before anything is sent, and the proxy is never asked.
TEST_F(ProxyTest, CallerChosenProxyAndCertificateRelaxationsAreRefused) {
    std::atomic<int> proxy_hits = 0;
    LoopbackServer counting{[&](httplib::Server& s) {
        s.Get(R"(.*)", [&](const httplib::Request&, httplib::Response& res) {
            ++proxy_hits;
            res.set_content("proxy", "text/plain");
        });
    }};
    const nlohmann::json refused[] = {
        {{"proxy", counting.origin()}},
        {{"proxy", ""}},
        {{"danger", {{"acceptInvalidCerts", true}}}},
        {{"danger", {{"acceptInvalidHostnames", true}}}},
        {{"danger", {{"acceptInvalidCerts", "yes"}}}},
        {{"danger", "off"}},
    };
    for (nlohmann::json request : refused) {
        SCOPED_TRACE(request.dump());
        request["url"] = m_origin.origin() + "/api/x";
        auto r = client().fetch(request);
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().message.find("http.fetch:"), std::string::npos) << r.error().message;
    }
    EXPECT_EQ(proxy_hits, 0);

    // Relaxations that relax nothing are accepted, and the request goes direct.
    auto r = client().fetch({{"url", m_origin.origin() + "/api/x"},
                             {"proxy", nullptr},
                             {"danger", {{"acceptInvalidCerts", false}}}});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().body, "origin /api/x");
}

} // namespace
} // namespace orvane::net::testing
