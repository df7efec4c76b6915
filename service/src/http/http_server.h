#pragma once
// The service's HTTP/1.1 server: Boost.Beast on Asio, event-driven. A few I/O threads serve
// every connection, each thread with its own io_context and its share of the connections, so
// a connection needs no locking; handlers that may block (durable writes) run on a separate
// pool so that they never hold up the reading and writing of others, and the routes that hash
// passwords on a third, of about one thread per core at a lower priority, so that a crowd
// signing in never holds up anyone's writes or reads. Reads that wait for an upstream host
// run on a fourth, bounded in threads and queue, each within one deadline; those whose answer
// is at hand (cached) are answered on the I/O threads without waiting for any pool.
// Thread rule: bind() and run() from one thread; stop() from any thread, at any time.
#include "core/result.h"
#include "http/client_address.h"
#include "http/client_gate.h"
#include "http/connection_table.h"
#include "http/http_limits.h"
#include "http/log_writer.h"
#include "http/request_guard.h"
#include "http/router.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvane::service {

class HttpServer {
  public:
    // The router and the log must outlive the server. client_addresses says which peers are
    // proxies whose X-Forwarded-For names the client.
    HttpServer(const Router& router, LogWriter& log, ServerLimits limits = {},
               RequestGuard guard = RequestGuard(),
               ClientAddressRule client_addresses = ClientAddressRule());
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    // Binds and listens; yields the port (the chosen one when 0 was asked for).
    Result<int> bind(const std::string& host, int port);
    // Serves until stop(); the requests in flight are answered before it returns.
    void run();
    // Stops accepting, closes the connections that wait for a request and lets run() return
    // once the others have had their answers.
    void stop();

    std::size_t open_connections() const { return m_connections.open(); }

  private:
    class Connection;
    friend class Connection;

    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    void accept_next();
    void start_connection(boost::asio::ip::tcp::socket socket);
    void forget_connection(std::uint64_t id);
    // Runs action on the connection's own strand, if it is still open.
    void post_to_connection(std::uint64_t id, void (Connection::*action)());
    void shut_down();
    void stop_hashing_threads();

    const Router& m_router;
    LogWriter& m_log;
    const ServerLimits m_limits;
    const RequestGuard m_guard;
    const ClientAddressRule m_client_addresses;
    // One per I/O thread; the first also runs the acceptor. The guards keep a context that
    // has no connection at the moment running until stop().
    std::vector<std::unique_ptr<boost::asio::io_context>> m_contexts;
    std::vector<WorkGuard> m_guards;
    std::size_t m_next_context = 0;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::thread_pool m_blocking;
    // The hashing routes' own threads, at a lower priority (see http_server.cpp).
    boost::asio::io_context m_hashing;
    std::optional<WorkGuard> m_hashing_guard;
    std::vector<std::thread> m_hashing_threads;
    ClientGate m_hashing_gate;
    // The reads that wait for an upstream host, and the bound on those running and queued.
    boost::asio::thread_pool m_upstream;
    ClientGate m_upstream_gate;
    ConnectionTable m_connections;
    std::atomic<bool> m_stopping = false;
    std::mutex m_mutex;
    // Each open connection, to reach it on its strand (to stop it, or to close it for room).
    std::unordered_map<std::uint64_t, std::function<void(void (Connection::*)())>> m_reach;
};

} // namespace orvane::service
