#pragma once
// Test support: the demo market's routes on an in-process server on a free loopback port,
// with a clock the test sets; or any market's, within limits of the test's own.
#include "http/http_server.h"
#include "http/log_writer.h"
#include "http/market_routes.h"
#include "http/router.h"
#include "market/market_source.h"
#include "service_process.h"

#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvane::service::testing {

// Moments of the test market (UTC).
inline constexpr std::int64_t kWednesdayNyOpen = 1797433200;       // 2026-12-16 10:00 New York
inline constexpr std::int64_t kWednesdayNyPre = 1797426000;        // 08:00 New York
inline constexpr std::int64_t kWednesdayNyPost = 1797458400;       // 17:00 New York
inline constexpr std::int64_t kWednesdayFuturesBreak = 1797460200; // 17:30 New York
inline constexpr std::int64_t kWednesdayNyNight = 1797393600;      // 2026-12-15 23:00 New York
inline constexpr std::int64_t kSaturdayNoon = 1797681600;          // 2026-12-19 12:00 UTC
inline constexpr std::int64_t kSundayEvening = 1797809400;         // 2026-12-20 18:30 New York
inline constexpr std::int64_t kSummerNyOpen = 1784123100; // 2026-07-15 09:45 New York (EDT)

class MarketTestServer {
  public:
    explicit MarketTestServer(std::int64_t now = kWednesdayNyOpen)
        : m_now(now), m_market(market::make_demo_market([this] { return m_now.load(); })) {
        start();
    }
    MarketTestServer(std::unique_ptr<market::MarketSource> market, ServerLimits limits)
        : m_market(std::move(market)), m_server(m_router, m_log, limits) {
        start();
    }
    MarketTestServer(const MarketTestServer&) = delete;
    MarketTestServer& operator=(const MarketTestServer&) = delete;
    ~MarketTestServer() {
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }
    void set_now(std::int64_t now) { m_now = now; }
    std::int64_t now() const { return m_now; }
    market::MarketSource& market() { return *m_market; }

    Reply get(const std::string& path) {
        httplib::Client client("127.0.0.1", m_port);
        return get_json(client, path);
    }
    // Sends the path exactly as given, without the client's own encoding.
    Reply get_raw(const std::string& path) {
        httplib::Client client("127.0.0.1", m_port);
        client.set_url_encode(false);
        return get_json(client, path);
    }

  private:
    void start() {
        register_market_routes(m_router, *m_market);
        const auto port = m_server.bind("127.0.0.1", 0);
        if (!port)
            throw std::runtime_error("no free loopback port");
        m_port = port.value();
        m_thread = std::thread([this] { m_server.run(); });
    }

    std::atomic<std::int64_t> m_now = 0;
    std::unique_ptr<market::MarketSource> m_market;
    Router m_router;
    LogWriter m_log{::open("/dev/null", O_WRONLY | O_CLOEXEC)};
    HttpServer m_server{m_router, m_log};
    int m_port = 0;
    std::thread m_thread;
};

// The markets dashboard's 39 symbols, in the order it sends them.
inline const std::vector<std::string>& dashboard_symbols() {
    static const std::vector<std::string> symbols{
        "^GSPC",    "^IXIC",    "^DJI",     "^RUT",     "^VIX", "^FTSE", "^N225",    "^HSI",
        "CL=F",     "BZ=F",     "NG=F",     "GC=F",     "SI=F", "HG=F",  "DX-Y.NYB", "EURUSD=X",
        "USDJPY=X", "GBPUSD=X", "USDCAD=X", "AUDUSD=X", "^IRX", "^FVX",  "^TNX",     "^TYX",
        "BTC-USD",  "ETH-USD",  "SOL-USD",  "DOGE-USD", "XLK",  "XLF",   "XLV",      "XLE",
        "XLI",      "XLY",      "XLP",      "XLU",      "XLB",  "XLRE",  "XLC"};
    return symbols;
}

} // namespace orvane::service::testing
