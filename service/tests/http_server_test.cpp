// The HTTP server in-process, with its time limits shortened so that a test can wait them
// out: slow and idle clients cost others nothing and are closed on time, connections over
// the caps are closed at once, and idle ones make room for new clients.
#include "http/http_server.h"
#include "http/log_writer.h"
#include "http/reply.h"
#include "http/router.h"
#include "raw_http.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace orvane::service::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TestServer {
  public:
    explicit TestServer(ServerLimits limits) : m_server(m_router, m_log, limits) {
        m_router.get("/ping", [](const Request&) { return reply_json(200, {{"pong", true}}); });
        m_port = m_server.bind("127.0.0.1", 0).value();
        m_thread = std::thread([this] { m_server.run(); });
    }
    ~TestServer() {
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    HttpServer& server() { return m_server; }

  private:
    Router m_router;
    LogWriter m_log{::open("/dev/null", O_WRONLY | O_CLOEXEC)};
    HttpServer m_server;
    int m_port = 0;
    std::thread m_thread;
};

const std::string kPing = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

ServerLimits short_limits() {
    ServerLimits limits;
    limits.head_time = 800ms;
    limits.idle_time = 1500ms;
    limits.linger_time = 200ms;
    return limits;
}

TEST(HttpServer, SlowHeadsAreCutAtTheHeadTimeWhileOthersAreServed) {
    TestServer test(short_limits());
    // More drippers than the old thread pool had threads; each sends a header line well
    // within any per-read time-out, but never finishes its head.
    std::vector<RawConnection> drippers;
    for (int i = 0; i < 200; ++i) {
        drippers.emplace_back(test.port());
        drippers.back().send("GET /ping HTTP/1.1\r\n");
    }
    const auto started = Clock::now();
    for (int round = 0; round < 3; ++round) {
        for (auto& dripper : drippers)
            dripper.send("X-Drip: 1\r\n");
        RawConnection other(test.port());
        ASSERT_TRUE(other.send(kPing));
        const auto answer = other.read_response(1s);
        ASSERT_TRUE(answer) << "round " << round;
        EXPECT_EQ(answer->status, 200);
        std::this_thread::sleep_for(150ms);
    }
    // The whole head was due within the head time: every dripper is closed after it.
    for (auto& dripper : drippers)
        EXPECT_TRUE(dripper.closed_by_peer(2s));
    EXPECT_GE(Clock::now() - started, 700ms);
}

TEST(HttpServer, KeptAliveConnectionsCloseAfterTheIdleTime) {
    TestServer test(short_limits());
    RawConnection connection(test.port());
    ASSERT_TRUE(connection.send(kPing));
    ASSERT_TRUE(connection.read_response());
    // Idle for less than the idle time (though longer than the head time): still served.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(connection.send(kPing));
    ASSERT_TRUE(connection.read_response());
    const auto idle_from = Clock::now();
    EXPECT_TRUE(connection.closed_by_peer(3s));
    EXPECT_GE(Clock::now() - idle_from, 1400ms);
}

TEST(HttpServer, ConnectionsOverTheCapAreClosedAtOnce) {
    auto limits = short_limits();
    limits.max_connections = 3;
    limits.head_time = 5s;
    TestServer test(limits);
    std::vector<RawConnection> held;
    for (int i = 0; i < 3; ++i)
        held.emplace_back(test.port());
    // Wait until the server has taken all three, then one more is refused.
    for (int i = 0; i < 200 && test.server().open_connections() < 3; ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(test.server().open_connections(), 3u);
    RawConnection refused(test.port());
    refused.send(kPing);
    EXPECT_TRUE(refused.closed_by_peer(1s));
    // A held one is still served, and once one leaves there is room again.
    ASSERT_TRUE(held[0].send(kPing));
    EXPECT_TRUE(held[0].read_response());
    held.pop_back();
    for (int i = 0; i < 200 && test.server().open_connections() >= 3; ++i)
        std::this_thread::sleep_for(5ms);
    RawConnection admitted(test.port());
    ASSERT_TRUE(admitted.send(kPing));
    const auto answer = admitted.read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

// Connections from one address that were each used once and now wait, kept alive.
std::vector<RawConnection> idle_connections(int port, const std::string& source, int count) {
    std::vector<RawConnection> idle;
    for (int i = 0; i < count; ++i) {
        idle.emplace_back(port, source);
        EXPECT_TRUE(idle.back().send(kPing));
        EXPECT_TRUE(idle.back().read_response());
    }
    return idle;
}

TEST(HttpServer, AtTheCapTheConnectionIdleLongestMakesRoomForANewClient) {
    auto limits = short_limits();
    limits.idle_time = 30s;
    limits.max_connections = 8;
    TestServer test(limits);
    auto held = idle_connections(test.port(), "127.0.0.2", 8);
    ASSERT_EQ(test.server().open_connections(), 8u);

    std::vector<RawConnection> newcomers;
    for (int client = 0; client < 3; ++client) {
        auto& newcomer = newcomers.emplace_back(test.port(), "127.0.0.3");
        ASSERT_TRUE(newcomer.send(kPing)) << client;
        const auto answer = newcomer.read_response(2s);
        ASSERT_TRUE(answer) << client;
        EXPECT_EQ(answer->status, 200);
        // The oldest idle ones went, in the order they became idle.
        EXPECT_TRUE(held[client].closed_by_peer(2s)) << client;
    }
    ASSERT_TRUE(held[3].send(kPing));
    EXPECT_TRUE(held[3].read_response());
}

TEST(HttpServer, OneAddressIsHeldToItsShareOfTheConnections) {
    auto limits = short_limits();
    limits.head_time = 5s;
    limits.max_connections_per_address = 3;
    TestServer test(limits);
    std::vector<RawConnection> held;
    for (int i = 0; i < 3; ++i)
        held.emplace_back(test.port(), "127.0.0.2");
    for (int i = 0; i < 200 && test.server().open_connections() < 3; ++i)
        std::this_thread::sleep_for(5ms);
    RawConnection fourth(test.port(), "127.0.0.2");
    fourth.send(kPing);
    EXPECT_TRUE(fourth.closed_by_peer(1s));
    // Another address is served, and a slot freed is the address's again.
    RawConnection other(test.port(), "127.0.0.3");
    ASSERT_TRUE(other.send(kPing));
    ASSERT_TRUE(other.read_response());
    held.pop_back();
    for (int i = 0; i < 200 && test.server().open_connections() > 3; ++i)
        std::this_thread::sleep_for(5ms);
    RawConnection again(test.port(), "127.0.0.2");
    ASSERT_TRUE(again.send(kPing));
    const auto answer = again.read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

} // namespace
} // namespace orvane::service::testing
