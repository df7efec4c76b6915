/*
 * Runs HTTP servers on free loopback ports, each listening on its own thread, and gives a test the
 * service and client to reach them. A test starts its servers with their routes, then calls
 * start_client, which turns the port of each admitted server into an allow-list pattern and builds
 * service and client anew. SetUp makes only the folder, so client() may be used only after
 * start_client. The service and the client share the fixture's dispatcher queue.
 */
#pragma once
// A real HTTP server on 127.0.0.1 for the client's tests, and a fixture that points a
// fresh HTTP service at it with a cookie file in a temporary folder.
#include "http_test_harness.h"

#include <httplib.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

namespace orvane::net::testing {

class LoopbackServer {
  public:
    explicit LoopbackServer(std::function<void(httplib::Server&)> routes) {
        m_server.new_task_queue = [] { return new httplib::ThreadPool(32); };
        m_server.set_tcp_nodelay(true);
        // A paused transfer leaves the server's writes waiting; sanitizer builds run slowly.
        m_server.set_write_timeout(60, 0);
        // Routes go in before the port is bound, so no request can arrive ahead of its handler.
        routes(m_server);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop() that came before the listening loop runs could miss it, and the destructor's
        // join would then wait forever.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class HttpServiceTest : public ::testing::Test {
  protected:
    // Writing to a socket whose peer has closed raises SIGPIPE, which by default would end the
    // whole test process.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orvane-http-XXXXXX").string();
        // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        // The client refers to the service, so it goes first; the folder goes last because the
        // service's cookie path lies in it.
        m_client.reset();
        m_service.reset();
        std::filesystem::remove_all(m_dir);
    }

    // (Re)creates the service, admitting the given servers' origins.
    void start_client(std::vector<const LoopbackServer*> admitted,
                      std::chrono::milliseconds unsent_limit = kUnsentLimit) {
        m_client.reset();
        m_service.reset();
        std::vector<UrlPattern> patterns;
        for (const auto* s : admitted)
            patterns.push_back(
                UrlPattern{"http", "127.0.0.1", static_cast<std::uint16_t>(s->port()), "/*"});
        HttpServiceConfig config{HttpAllowList(patterns), cookie_path(), "orvane://app", "",
                                 unsent_limit};
        m_service = make_http_service(config, m_dispatcher);
        m_client.emplace(*m_service, m_dispatcher);
    }

    std::filesystem::path cookie_path() const { return m_dir / "com.orvane.app" / ".cookies"; }
    HttpClient& client() { return *m_client; }

    orvane::testing::QueueDispatcher m_dispatcher;
    std::filesystem::path m_dir;
    std::unique_ptr<Service> m_service;
    std::optional<HttpClient> m_client;
};

// The i / 251 term keeps 256-byte blocks from repeating: byte 0 is 0, while byte 256 is 0 + 1 = 1,
// so lost or swapped blocks show up.
inline std::string pattern_bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return s;
}

} // namespace orvane::net::testing
