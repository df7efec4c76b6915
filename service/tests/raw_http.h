#pragma once
// Test support: a plain TCP connection to a loopback server, for requests no HTTP client
// library would send (dripped heads, floods, pipelines, odd framing) and for a chosen
// source address in 127.0.0.0/8.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service::testing {

struct RawResponse {
    int status = 0;
    std::string head; // status line and headers
    std::string body;
};

class RawConnection {
  public:
    // Connects to 127.0.0.1:port from the given source address. Throws when it cannot.
    explicit RawConnection(int port, const std::string& source = "127.0.0.1");
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&& other) noexcept;
    ~RawConnection();

    // False once the peer no longer takes bytes (it closed or reset the connection).
    bool send(std::string_view bytes);
    // One whole answer (its body by Content-Length), or nothing when the connection ends
    // or the time runs out first.
    std::optional<RawResponse>
    read_response(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // True when the peer ends the connection (EOF or reset) within the time, with no more
    // answer bytes before that.
    bool closed_by_peer(std::chrono::milliseconds limit = std::chrono::seconds(5));

  private:
    // Reads what arrives within the time into m_pending; false at EOF, a reset or time-out.
    bool fill(std::chrono::steady_clock::time_point deadline);

    int m_fd = -1;
    std::string m_pending;
};

// The service's resident memory in KiB, from /proc.
long resident_kib(int pid);

} // namespace orvane::service::testing
