/*
 * Starts a non-blocking connect and, when it does not finish at once, waits for it in poll up to
 * the limit. A failure or a timeout counts as no answer, and the connection is closed without
 * sending anything.
 */
#include "loopback_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace orvane {

bool loopback_answers(const LoopbackAddress& address, std::chrono::milliseconds limit) {
    // A colon occurs in IPv6 text but not in dotted IPv4.
    const bool v6 = address.host.find(':') != std::string::npos;
    const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Large enough for either family, and zeroed so that unset fields stay 0.
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<std::uint16_t>(address.port));
        inet_pton(AF_INET6, address.host.c_str(), &in6->sin6_addr);
        length = sizeof(*in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(static_cast<std::uint16_t>(address.port));
        inet_pton(AF_INET, address.host.c_str(), &in4->sin_addr);
        length = sizeof(*in4);
    }
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t error_length = sizeof(error);
        // poll gives 0 on a timeout. Becoming writable only means that the attempt has ended;
        // SO_ERROR is 0 when it succeeded and, say, ECONNREFUSED when nothing listens.
        connected = poll(&waiting, 1, static_cast<int>(limit.count())) == 1 &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_length) == 0 && error == 0;
    }
    close(fd);
    return connected;
}

} // namespace orvane
