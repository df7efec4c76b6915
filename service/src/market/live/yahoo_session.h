#pragma once
// The session the provider's quote and summary endpoints need: a cookie from its consent host
// and a "crumb" fetched with it. One attempt at a time, shared by every caller that waits for
// it, within its own short deadline; a failed attempt (no answer, a refusal of any kind) is
// backed off from, and during that pause every caller fails at once with the attempt's reason
// instead of making upstream calls of its own.
// Thread rule: every method is safe to call from many threads at once.
#include "market/live/upstream_backoff.h"
#include "market/live/upstream_http.h"

#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>

namespace orvane::service::market {

struct SessionSettings {
    long deadline_ms = 5000; // for the cookie and the crumb together
    // The provider answers "Too Many Requests" to clients that do not look like a browser.
    std::string user_agent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like "
                             "Gecko) Chrome/131.0.0.0 Safari/537.36";
    BackoffSettings backoff;
};

struct SessionCredentials {
    std::string cookie; // the Cookie header's value
    std::string crumb;
    bool fresh = false; // fetched for this caller: renewing them at once would not help
};

class YahooSession {
  public:
    // http must outlive the session.
    YahooSession(const UpstreamHttp& http, std::string api_base, std::string cookie_base,
                 SessionSettings settings, std::function<std::int64_t()> clock_ms);

    // The current credentials, fetched first when there are none; throws UpstreamFailure.
    SessionCredentials get();
    // The provider refused these credentials once: the next get() fetches new ones.
    void forget(const SessionCredentials& refused);
    // The provider refused fresh credentials too: back off as from a failed attempt.
    void refused(const std::string& reason);
    // Why the session is backed off from at now_ms; nullopt when it is not.
    std::optional<std::string> paused_reason(std::int64_t now_ms) const;

  private:
    SessionCredentials fetch() const;
    void failed_locked(const std::string& reason);

    const UpstreamHttp& m_http;
    const std::string m_api_base;
    const std::string m_cookie_base;
    const SessionSettings m_settings;
    const std::function<std::int64_t()> m_clock_ms;

    mutable std::mutex m_mutex;
    SessionCredentials m_credentials;
    std::shared_future<SessionCredentials> m_attempt; // valid while one runs
    UpstreamBackoff m_backoff;
    std::string m_reason;
};

} // namespace orvane::service::market
