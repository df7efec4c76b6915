/*
 * Speaks HTTP over one IPv4 TCP socket and parses just enough of an answer to cut it off the
 * stream. Received bytes collect in m_pending; read_response takes one answer from its front and
 * leaves the rest, so pipelined answers come out in order. closed_by_peer looks at the same
 * buffer, so answers not yet read count there too. Each limit becomes a fixed deadline at the
 * start of the call, so a peer that drips bytes cannot stretch it.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace orvane::service::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait forever". Past the deadline it
// gives 0, and poll then only reports what is ready now.
int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

RawConnection::RawConnection(int port, const std::string& source) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        throw std::runtime_error("bind " + source + ": " + std::strerror(errno));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
        throw std::runtime_error("connect: " + std::string(std::strerror(errno)));
}

RawConnection::RawConnection(RawConnection&& other) noexcept
    : m_fd(other.m_fd), m_pending(std::move(other.m_pending)) {
    // Without this both destructors would close the same descriptor, and the second might hit one
    // opened since.
    other.m_fd = -1;
}

RawConnection::~RawConnection() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take only part: if 4 of 10 bytes go out, the loop continues with the
        // other 6. MSG_NOSIGNAL turns a broken connection into an error instead of SIGPIPE.
        const auto sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool RawConnection::fill(Clock::time_point deadline) {
    pollfd wanted{m_fd, POLLIN, 0};
    if (::poll(&wanted, 1, remaining_ms(deadline)) <= 0)
        return false;
    char chunk[16384];
    const auto got = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (got <= 0)
        return false;
    m_pending.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::optional<RawResponse> RawConnection::read_response(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::size_t end_of_head;
    // Searches the whole buffer after each read, so a blank line split over two reads is still
    // found.
    while ((end_of_head = m_pending.find("\r\n\r\n")) == std::string::npos) {
        if (!fill(deadline))
            return std::nullopt;
    }
    RawResponse response;
    response.head = m_pending.substr(0, end_of_head);
    // For "HTTP/1.1 404 Not Found" the space is at 8, so atoi starts at 9 and stops after 404.
    response.status = std::atoi(response.head.c_str() + response.head.find(' ') + 1);
    std::size_t length = 0;
    std::string lower = response.head;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // 17 is the length of "\r\ncontent-length:". The leading line break keeps a longer name such
    // as X-Content-Length from matching. Without the header the length stays 0 and the body is
    // empty.
    if (const auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
        length = std::stoul(lower.substr(at + 17));
    const auto body_start = end_of_head + 4;
    while (m_pending.size() < body_start + length) {
        if (!fill(deadline))
            return std::nullopt;
    }
    response.body = m_pending.substr(body_start, length);
    m_pending.erase(0, body_start + length);
    return response;
}

bool RawConnection::closed_by_peer(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        pollfd wanted{m_fd, POLLIN, 0};
        if (::poll(&wanted, 1, remaining_ms(deadline)) <= 0)
            return false;
        char chunk[16384];
        const auto got = ::recv(m_fd, chunk, sizeof chunk, 0);
        // Reading on until the end is needed, as waiting bytes hide the EOF behind them. Any byte
        // received, here or left over from read_response, makes the result false.
        if (got <= 0)
            return m_pending.empty();
        m_pending.append(chunk, static_cast<std::size_t>(got));
    }
}

long resident_kib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // A line such as "VmRSS:   12345 kB" gives 12345: stol skips the blanks and stops at the
        // unit. A process that is gone has no such file, which leads to -1.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace orvane::service::testing
