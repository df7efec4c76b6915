// Fetching publishers' pages: which hosts may be reached, on the first hop and on every
// redirect, what a link's credentials become, and the one deadline. Every server here listens
// on loopback; "public" and "internal" hosts are told apart by a rule the test gives, or are
// host names pinned to loopback addresses.
#include "market/article/page_fetcher.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace orvane::service::market {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Outcome = FetchedPage::Outcome;

// One loopback site: /page, /redirect?to=URL, /slow, /loop, /authorization (echoes the header).
class Site {
  public:
    explicit Site(const char* address) : m_address(address) {
        m_server.Get("/page", [this](const httplib::Request& req, httplib::Response& res) {
            seen(req);
            res.set_content("<p>the page</p>", "text/html");
        });
        m_server.Get("/redirect", [this](const httplib::Request& req, httplib::Response& res) {
            seen(req);
            res.set_redirect(req.get_param_value("to"));
        });
        m_server.Get("/loop", [this](const httplib::Request& req, httplib::Response& res) {
            seen(req);
            res.set_redirect("/loop");
        });
        m_server.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            seen(req);
            std::this_thread::sleep_for(2s);
            res.set_content("late", "text/html");
        });
        m_server.Get("/authorization", [this](const httplib::Request& req, httplib::Response& res) {
            seen(req);
            res.set_content("[" + req.get_header_value("Authorization") + "]", "text/html");
        });
        m_port = m_server.bind_to_any_port(address);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~Site() {
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    std::string url(const std::string& path) const {
        return "http://" + m_address + ":" + std::to_string(m_port) + path;
    }
    int requests() const { return m_requests; }

  private:
    void seen(const httplib::Request&) { ++m_requests; }

    std::string m_address;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_requests = 0;
};

// Stands for the public internet: 127.0.0.1 only; 127.0.0.2 plays an internal host.
bool only_first_loopback(const sockaddr* address) {
    if (address->sa_family != AF_INET)
        return false;
    return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr == htonl(0x7F000001);
}

std::string encoded(const std::string& text) {
    std::string out;
    for (const unsigned char ch : text) {
        if (std::isalnum(ch) || ch == '.' || ch == '-') {
            out += static_cast<char>(ch);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            out += hex;
        }
    }
    return out;
}

Clock::time_point soon() {
    return Clock::now() + 5s;
}

TEST(PageFetcher, LinksToThisMachineAreRefusedInEveryForm) {
    Site site("127.0.0.1");
    const std::string port = std::to_string(site.port());
    HttpSettings http;
    http.pinned_addresses = {"publisher.test:" + port + ":127.0.0.1"}; // a name that resolves home
    const PageFetcher fetcher(http, {});
    for (const char* host :
         {"127.0.0.1", "localhost", "[::1]", "[::ffff:127.0.0.1]", "2130706433", "127.1", "0x7f.1",
          "017700000001", "publisher.test", "user:pw@127.0.0.1"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(
            fetcher.fetch(std::string("http://") + host + ":" + port + "/page", soon()).outcome,
            Outcome::refused);
    }
    EXPECT_EQ(site.requests(), 0);

    PageFetchSettings allowed;
    allowed.allow_private_hosts = true;
    const auto page = PageFetcher(http, allowed).fetch(site.url("/page"), soon());
    EXPECT_EQ(page.outcome, Outcome::fetched);
    EXPECT_EQ(page.body, "<p>the page</p>");
}

TEST(PageFetcher, EveryRedirectIsJudgedBeforeItIsFollowed) {
    Site outside("127.0.0.1");
    Site inside("127.0.0.2");
    HttpSettings http;
    http.pinned_addresses = {"news.test:" + std::to_string(outside.port()) + ":127.0.0.1",
                             "intranet.test:" + std::to_string(inside.port()) + ":127.0.0.2"};
    PageFetchSettings rule;
    rule.address_allowed = &only_first_loopback;
    const PageFetcher fetcher(http, rule);
    const std::string news = "http://news.test:" + std::to_string(outside.port());
    for (const std::string& target :
         {inside.url("/page"), "http://intranet.test:" + std::to_string(inside.port()) + "/page",
          news + "/redirect?to=" + encoded(inside.url("/page"))}) {
        SCOPED_TRACE(target);
        const auto page = fetcher.fetch(news + "/redirect?to=" + encoded(target), soon());
        EXPECT_EQ(page.outcome, Outcome::refused) << page.status << " " << page.body;
    }
    EXPECT_EQ(inside.requests(), 0);
    // Redirects within the allowed hosts are followed, at most five.
    const auto page = fetcher.fetch(news + "/redirect?to=/page", soon());
    EXPECT_EQ(page.outcome, Outcome::fetched);
    EXPECT_EQ(page.body, "<p>the page</p>");
    const int before = outside.requests();
    EXPECT_EQ(fetcher.fetch(news + "/loop", soon()).outcome, Outcome::failed);
    EXPECT_EQ(outside.requests() - before, 6);
    // Only http and https are followed.
    EXPECT_EQ(fetcher.fetch(news + "/redirect?to=file:///etc/passwd", soon()).outcome,
              Outcome::failed);
}

TEST(PageFetcher, CredentialsInALinkAreNeverSent) {
    Site site("127.0.0.1");
    PageFetchSettings rule;
    rule.address_allowed = &only_first_loopback;
    const PageFetcher fetcher({}, rule);
    const std::string base = "http://user:secret@127.0.0.1:" + std::to_string(site.port());
    EXPECT_EQ(fetcher.fetch(base + "/authorization", soon()).body, "[]");
    EXPECT_EQ(fetcher.fetch(site.url("/redirect?to=" + base + "/authorization"), soon()).body,
              "[]");
    EXPECT_EQ(page_address("https://user:pw@example.com:8443/a?b#c"),
              "https://example.com:8443/a?b#c");
    EXPECT_EQ(page_address("ftp://example.com/"), "");
    EXPECT_EQ(page_address("javascript:alert(1)"), "");
}

TEST(PageFetcher, OneDeadlineCoversTheWholeFetch) {
    Site site("127.0.0.1");
    PageFetchSettings rule;
    rule.allow_private_hosts = true;
    HttpSettings http;
    http.total_timeout_ms = 10'000; // each request alone may take far longer
    const PageFetcher fetcher(http, rule);
    const auto start = Clock::now();
    const auto page = fetcher.fetch(site.url("/redirect?to=/slow"), start + 300ms);
    EXPECT_EQ(page.outcome, Outcome::failed);
    EXPECT_LT(Clock::now() - start, 1500ms); // the page would take 2 s
    EXPECT_EQ(fetcher.fetch(site.url("/page"), start).outcome, Outcome::failed); // already past
}

} // namespace
} // namespace orvane::service::market
