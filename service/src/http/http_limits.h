#pragma once
// The limits the HTTP layer holds every connection to. Each one bounds what a single client
// can cost the service: time, memory or a connection slot.
#include <chrono>
#include <cstddef>

namespace orvane::service {

// A request's head (request line and headers) must arrive whole within this time, counted
// from its first byte (from the accept for a connection's first request).
inline constexpr std::chrono::seconds kRequestHeadTime{10};
// A kept-alive connection may wait this long for the first byte of its next request.
inline constexpr std::chrono::seconds kKeepAliveIdleTime{30};
// A declared body must arrive within this time once its head has been read.
inline constexpr std::chrono::seconds kRequestBodyTime{10};
// Each write of an answer must make progress within this time.
inline constexpr std::chrono::seconds kResponseWriteTime{30};
// After an answer that ends a connection early (413, 431...), what the client still sends is
// read and dropped for at most this long, so that it can read the answer rather than a reset.
inline constexpr std::chrono::seconds kLingerTime{5};

// Over either limit of the head the answer is 431 and the connection closes.
inline constexpr std::size_t kMaxRequestHeadBytes = 16 * 1024;
inline constexpr std::size_t kMaxRequestHeaderFields = 100;
// A longer request target is a 414.
inline constexpr std::size_t kMaxRequestTargetBytes = 8192;
inline constexpr std::size_t kMaxRequestBodyBytes = 64 * 1024;
// The routes that take many records at once (a batch of holdings) accept up to this much.
inline constexpr std::size_t kMaxBatchRequestBodyBytes = 4 * 1024 * 1024;

// Requests that hash a password (sign-in, registration) may be queued or running at once
// from one client address; more are refused with 429 at once.
inline constexpr std::size_t kMaxHashingRequestsPerClient = 8;
// Password hashes run on threads of their own, about one per core and at most this many:
// each hash holds 64 MiB while it runs.
inline constexpr unsigned kMaxHashingThreads = 8;

// Reads that wait for an upstream host (the live market's) run on threads of their own, this
// many, so that neither writes nor hashing wait behind them, and at most kUpstreamQueue more
// wait for one of them; beyond that a read that would wait fails at once, as when the
// upstream does not answer (a recent enough answer is served, else 502).
inline constexpr unsigned kUpstreamThreads = 32;
inline constexpr std::size_t kUpstreamQueue = 64;
// Every upstream call such a read makes ends by this time after it was taken in (connect,
// transfer and retries together; a peer sending a byte at a time is cut at it too).
inline constexpr std::chrono::seconds kUpstreamDeadline{10};

// Connections open at once. When all are taken, the connection that has waited longest for
// its next request (an idle kept-alive one) is closed to make room; when none is idle, the
// new one is closed as soon as it is accepted.
inline constexpr std::size_t kDefaultMaxConnections = 10000;
// Connections open at once from one client address; more from it are closed at once, so one
// client cannot take the slots of all the others.
inline constexpr std::size_t kDefaultMaxConnectionsPerAddress = 256;

// The same limits as values, so that a test can shorten the times, and where handlers run.
struct ServerLimits {
    std::chrono::milliseconds head_time = kRequestHeadTime;
    std::chrono::milliseconds idle_time = kKeepAliveIdleTime;
    std::chrono::milliseconds body_time = kRequestBodyTime;
    std::chrono::milliseconds write_time = kResponseWriteTime;
    std::chrono::milliseconds linger_time = kLingerTime;
    std::size_t max_connections = kDefaultMaxConnections;
    std::size_t max_connections_per_address = kDefaultMaxConnectionsPerAddress;
    // GET and HEAD handlers are answered on the I/O threads. When they may block (a market
    // that asks an upstream over the network), they are tried there with waiting refused
    // (core/wait_scope.h), and those that would wait go to the upstream pool.
    bool reads_may_block = false;
    unsigned upstream_threads = kUpstreamThreads;
    std::size_t upstream_queue = kUpstreamQueue;
    std::chrono::milliseconds upstream_deadline = kUpstreamDeadline;
    // Threads of the hashing routes; 0 picks about one per core (at most kMaxHashingThreads).
    unsigned hashing_threads = 0;
    std::size_t hashing_per_client = kMaxHashingRequestsPerClient;
};

// The hashing threads that `requested` asks for: itself, or 0 for about one per core this
// process may run on.
unsigned hashing_thread_count(unsigned requested);

} // namespace orvane::service
