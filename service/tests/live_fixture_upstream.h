#pragma once
// Test support: a loopback stand-in for the live market's upstream provider, answering in
// the shapes its public endpoints document, quirks included, and the publishers' pages of
// its news. Tests count the requests it saw and make it misbehave on purpose.
#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::service::testing {

// Fixture values the conversion tests compare against.
inline constexpr double kApplePrice = 189.5;
inline constexpr double kAppleDividendPercent = 0.44; // the quote endpoint's percent
inline constexpr long long kAppleQuoteTime = 1797433200;

class FixtureUpstream {
  public:
    FixtureUpstream();
    FixtureUpstream(const FixtureUpstream&) = delete;
    FixtureUpstream& operator=(const FixtureUpstream&) = delete;
    ~FixtureUpstream();

    std::string api_base() const;    // the API host
    std::string cookie_base() const; // the consent host that hands out the cookie
    std::string page_url(const std::string& name) const;
    // The two --upstream-base arguments that point the service here.
    std::vector<std::string> service_args() const;

    // Requests seen for a path (without its query), and their query strings in order.
    int requests(const std::string& path) const;
    std::vector<std::string> queries(const std::string& path) const;

    // The next `count` crumb requests are refused.
    void refuse_crumbs(int count);
    // The crumb handed out so far stops being accepted; the next one asked for works.
    void rotate_crumb();
    // Answers for paths starting with `prefix`, instead of the documented ones: a status with
    // an HTML error page, a body of one's own, a body of `bytes` bytes (sent chunked or with
    // its length), or the documented answer after a pause.
    void fail(const std::string& prefix, int status);
    void replace_body(const std::string& prefix, std::string body,
                      std::string content_type = "application/json");
    void huge_body(const std::string& prefix, std::size_t bytes, bool chunked);
    void delay(const std::string& prefix, int milliseconds);
    void behave();

  private:
    struct Misbehaviour {
        int status = 0;
        bool replace = false;
        std::string body;
        std::string content_type;
        std::size_t huge_bytes = 0;
        bool chunked = false;
        int delay_ms = 0;
    };

    void routes();
    // True when a misbehaviour answered the request.
    bool misbehave(const httplib::Request& req, httplib::Response& res);
    void count(const httplib::Request& req);
    bool session_valid(const httplib::Request& req) const;

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::string>> m_seen;
    std::map<std::string, Misbehaviour> m_misbehaviours;
    int m_crumb_refusals = 0;
    int m_crumb_serial = 1;
};

} // namespace orvane::service::testing
