#pragma once
// Test support: a loopback stand-in for the live market's upstream provider and the
// publishers' pages of its news. AAPL's quote, chart, summary, search hits and news, and the
// crumb, are answers the provider really gave (fixtures/upstream/, sources in its README);
// other symbols carry the quirks those recordings do not show. Numbers come plain or, as the
// provider sends them when asked for formatted answers, as {"raw": n, "fmt": "..."}. Tests
// count the requests it saw and make it misbehave on purpose.
#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane::service::testing {

// Values of the recorded AAPL quote (a closed market) that the tests compare against.
inline constexpr double kApplePrice = 149.99;
inline constexpr long long kAppleQuoteTime = 1636750803;
// A quirk symbol's forward dividend yield, in the quote endpoint's percent.
inline constexpr double kDividendPercent = 0.41;

enum class NumberForm { plain, raw_fmt };

class FixtureUpstream {
  public:
    FixtureUpstream();
    FixtureUpstream(const FixtureUpstream&) = delete;
    FixtureUpstream& operator=(const FixtureUpstream&) = delete;
    ~FixtureUpstream();

    std::string api_base() const;    // the API host
    std::string cookie_base() const; // the consent host that hands out the cookie
    // A host that accepts connections and never answers them.
    std::string silent_base() const;
    std::string page_url(const std::string& name) const;
    // The arguments that point the service here: the two --upstream-base, and (since the
    // publishers' pages are on loopback too) --allow-private-article-hosts unless told not to.
    std::vector<std::string> service_args(bool allow_private_article_hosts = true) const;

    // Requests seen for a path (without its query), and their query strings in order.
    int requests(const std::string& path) const;
    std::vector<std::string> queries(const std::string& path) const;

    void number_form(NumberForm form);
    // The next `count` crumb requests are refused.
    void refuse_crumbs(int count);
    // Crumb requests are answered 200 with this body instead of a crumb.
    void crumb_body(std::string body);
    // The consent host redirects to the provider's consent pages instead of setting a cookie.
    void ask_for_consent();
    // Quotes and summaries refuse every crumb; with `in_200` the refusal comes as a 200.
    void refuse_sessions(bool in_200);
    // Refused crumbs are told so inside a 200 answer rather than with a 401.
    void refuse_in_200();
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
    // A 200 whose body never ends: one space every `interval_ms`, until the client leaves or
    // the fixture is destroyed. No wait between bytes is long, so only a total time cuts it.
    void drip(const std::string& prefix, int interval_ms);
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
        int drip_ms = 0;
    };

    void routes();
    // True when a misbehaviour answered the request.
    bool misbehave(const httplib::Request& req, httplib::Response& res);
    void count(const httplib::Request& req);
    bool session_valid(const httplib::Request& req) const;

    httplib::Server m_server;
    int m_port = 0;
    int m_silent_socket = -1;
    int m_silent_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false; // ends the drips
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::string>> m_seen;
    std::map<std::string, Misbehaviour> m_misbehaviours;
    int m_crumb_refusals = 0;
    int m_crumb_serial = 1;
    std::optional<std::string> m_crumb_body;
    bool m_consent = false;
    bool m_refuse_sessions = false;
    bool m_refuse_in_200 = false;
    NumberForm m_form = NumberForm::plain;
};

} // namespace orvane::service::testing
