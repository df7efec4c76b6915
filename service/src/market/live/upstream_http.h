#pragma once
// The live market's HTTP client (libcurl): connections, TLS sessions and DNS answers are
// shared by every call, HTTP/2 where the server offers it, certificates always verified,
// bounded connect and total times, and answers cut off beyond a size limit. A call made
// inside a WaitScope with a deadline ends by that deadline (core/wait_scope.h).
#include <sys/socket.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::service::market {

struct HttpSettings {
    long connect_timeout_ms = 5000;
    long total_timeout_ms = 15000;
    std::size_t max_body_bytes = 8 * 1024 * 1024;
    std::string user_agent = "Orvane/" ORVANE_VERSION " (market-data service)";
    // Fixed addresses for host names, as "HOST:PORT:ADDRESS" (libcurl's CURLOPT_RESOLVE).
    std::vector<std::string> pinned_addresses;
};

struct HttpRequest {
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    bool follow_redirects = false;    // at most five, http and https only
    std::size_t max_body_bytes = 0;   // 0: the client's limit
    long timeout_ms = 0;              // 0: the client's total time
    std::string user_agent;           // empty: the client's
    // When set, every address is judged just before a socket is opened for it (after name
    // resolution, so what is judged is what is dialled), and a refused one is never dialled.
    std::function<bool(const sockaddr*)> address_allowed;
    bool direct = false; // never through a proxy named in the environment
};

struct HttpResponse {
    int status = 0;    // 0 when no answer came
    std::string error; // why no answer came
    std::string body;  // decoded (gzip, brotli) and within the size limit
    std::string content_type;
    std::string location;                 // where a redirect that was not followed points
    std::vector<std::string> set_cookies; // "name=value" of every Set-Cookie
    bool address_refused = false;         // address_allowed turned an address down
};

class UpstreamHttp {
  public:
    explicit UpstreamHttp(HttpSettings settings = {});
    ~UpstreamHttp();
    UpstreamHttp(const UpstreamHttp&) = delete;
    UpstreamHttp& operator=(const UpstreamHttp&) = delete;

    // Safe to call from many threads at once; never throws for a failed transfer.
    HttpResponse get(const HttpRequest& request) const;

  private:
    struct Shared;
    HttpSettings m_settings;
    std::unique_ptr<Shared> m_shared;
};

} // namespace orvane::service::market
