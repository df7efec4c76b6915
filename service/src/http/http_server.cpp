#include "http/http_server.h"

#include "http/http_connection.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace orvane::service {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Reading and writing sockets costs little CPU per request: a few threads serve them all.
constexpr unsigned kMaxIoThreads = 4;
// Handlers that block on durable commits get threads of their own.
constexpr unsigned kBlockingThreads = 16;
constexpr int kListenBacklog = 1024;
// When accept fails for want of file descriptors, try again after this pause.
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(50);

// Hashing threads yield the CPU to the threads that answer everyone else.
constexpr int kHashingNiceness = 10;

// The CPUs this process may run on (a taskset narrows them).
unsigned allowed_cpus() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cpus = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                         ? CPU_COUNT(&allowed)
                         : static_cast<int>(std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max(cpus, 1));
}

unsigned io_thread_count() {
    return std::min(allowed_cpus(), kMaxIoThreads);
}

std::vector<std::unique_ptr<asio::io_context>> make_contexts() {
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (unsigned i = 0; i < io_thread_count(); ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1));
    return contexts;
}

// Without reads that wait for an upstream the pool stays unused: one thread is enough.
unsigned upstream_thread_count(const ServerLimits& limits) {
    return limits.reads_may_block ? std::max(limits.upstream_threads, 1U) : 1U;
}

} // namespace

unsigned hashing_thread_count(unsigned requested) {
    return requested > 0 ? requested : std::min(allowed_cpus(), kMaxHashingThreads);
}

HttpServer::HttpServer(const Router& router, LogWriter& log, ServerLimits limits,
                       RequestGuard guard, ClientAddressRule client_addresses)
    : m_router(router), m_log(log), m_limits(limits), m_guard(std::move(guard)),
      m_client_addresses(std::move(client_addresses)), m_contexts(make_contexts()),
      m_acceptor(*m_contexts.front()), m_blocking(kBlockingThreads),
      m_hashing(static_cast<int>(hashing_thread_count(limits.hashing_threads))),
      m_hashing_guard(m_hashing.get_executor()), m_hashing_gate(limits.hashing_per_client),
      m_upstream(upstream_thread_count(limits)),
      m_upstream_gate(upstream_thread_count(limits) + limits.upstream_queue),
      m_connections(limits.max_connections, limits.max_connections_per_address) {
    for (auto& context : m_contexts)
        m_guards.emplace_back(context->get_executor());
    for (unsigned i = 0; i < hashing_thread_count(limits.hashing_threads); ++i) {
        m_hashing_threads.emplace_back([this] {
            // Linux gives each thread its own niceness; failing to lower it changes nothing else.
            [[maybe_unused]] const int lowered =
                setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kHashingNiceness);
            m_hashing.run();
        });
    }
}

HttpServer::~HttpServer() {
    m_blocking.join();
    m_upstream.join();
    stop_hashing_threads();
}

void HttpServer::stop_hashing_threads() {
    m_hashing_guard.reset();
    for (auto& thread : m_hashing_threads) {
        if (thread.joinable())
            thread.join();
    }
}

Result<int> HttpServer::bind(const std::string& host, int port) {
    const auto fail = [&](const std::string& reason) {
        return Error{ErrorCode::unavailable,
                     "cannot listen on " + host + ":" + std::to_string(port) + ": " + reason};
    };
    boost::system::error_code error;
    // A host name is resolved; its first address is the one served on.
    tcp::resolver resolver(*m_contexts.front());
    const auto found =
        resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, error);
    if (error || found.empty())
        return fail("the address is not available");
    const tcp::endpoint endpoint = found.begin()->endpoint();
    m_acceptor.open(endpoint.protocol(), error);
    if (!error)
        m_acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error)
        m_acceptor.bind(endpoint, error);
    if (error == asio::error::address_in_use)
        return fail("the port is already in use or the address is not available");
    if (!error)
        m_acceptor.listen(kListenBacklog, error);
    if (error)
        return fail(error.message());
    return static_cast<int>(m_acceptor.local_endpoint().port());
}

void HttpServer::run() {
    accept_next();
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < m_contexts.size(); ++i)
        threads.emplace_back([context = m_contexts[i].get()] { context->run(); });
    m_contexts.front()->run();
    for (auto& thread : threads)
        thread.join();
    m_blocking.join();
    m_upstream.join();
    stop_hashing_threads();
}

void HttpServer::accept_next() {
    // Connections are dealt to the I/O threads in turn.
    auto& context = *m_contexts[m_next_context];
    m_next_context = (m_next_context + 1) % m_contexts.size();
    m_acceptor.async_accept(context, [this](boost::system::error_code error, tcp::socket socket) {
        if (m_stopping || !m_acceptor.is_open())
            return;
        if (error) {
            // Out of file descriptors or a client that left already: pause, then go on.
            auto timer =
                std::make_shared<asio::steady_timer>(*m_contexts.front(), kAcceptRetryPause);
            timer->async_wait([this, timer](boost::system::error_code) {
                if (!m_stopping)
                    accept_next();
            });
            return;
        }
        start_connection(std::move(socket));
        accept_next();
    });
}

void HttpServer::start_connection(tcp::socket socket) {
    boost::system::error_code error;
    const auto remote = socket.remote_endpoint(error);
    if (error)
        return; // the client has left already
    std::string address = remote.address().to_string();
    // A trusted proxy's connections carry the requests of many clients, so the cap of one
    // address does not apply to them; their requests are counted by the client they name.
    // Refused: the socket goes out of scope, which closes it at once.
    const auto admission = m_connections.admit(address, !m_client_addresses.trusts(address));
    if (admission.id == 0)
        return;
    if (admission.evict)
        post_to_connection(*admission.evict, &Connection::close_for_room);

    const auto executor = socket.get_executor();
    auto connection =
        std::make_shared<Connection>(*this, std::move(socket), admission.id, std::move(address));
    {
        std::lock_guard lock(m_mutex);
        m_reach.emplace(admission.id, [executor, weak = std::weak_ptr<Connection>(connection)](
                                          void (Connection::*action)()) {
            asio::post(executor, [weak, action] {
                if (auto alive = weak.lock())
                    (alive.get()->*action)();
            });
        });
    }
    // The coroutine owns the connection until it ends.
    asio::co_spawn(
        executor, [connection]() -> asio::awaitable<void> { co_await connection->serve(); },
        asio::detached);
}

void HttpServer::post_to_connection(std::uint64_t id, void (Connection::*action)()) {
    std::lock_guard lock(m_mutex);
    if (const auto found = m_reach.find(id); found != m_reach.end())
        found->second(action);
}

void HttpServer::forget_connection(std::uint64_t id) {
    {
        std::lock_guard lock(m_mutex);
        m_reach.erase(id);
    }
    m_connections.forget(id);
}

void HttpServer::stop() {
    if (m_stopping.exchange(true))
        return;
    asio::post(*m_contexts.front(), [this] { shut_down(); });
}

void HttpServer::shut_down() {
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, reach] : m_reach)
            reach(&Connection::close_if_waiting);
    }
    // Each context now runs until its last connection has ended.
    for (auto& guard : m_guards)
        guard.reset();
}

} // namespace orvane::service
