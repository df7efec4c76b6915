/*
 * Fetches and caches a cookie and crumb pair, letting one thread do the network calls while others
 * wait on its shared future. A caller of get() is handed the cached pair, fails with the reason of
 * a pause, joins a running attempt or leads a new one. One mutex guards the pair, the attempt, the
 * backoff and its reason, and it is not held during the calls. When the pair is refused later,
 * forget() allows a renewal at once, while refused() starts a backoff.
 */
#include "market/live/yahoo_session.h"

#include "market/live/upstream_failure.h"

#include <algorithm>
#include <chrono>

namespace orvane::service::market {
namespace {

const std::string kConsent =
    "the provider asks for consent; live data is unavailable from this network";

// A crumb is a short token; anything else (an HTML page, a JSON error, "Too Many Requests")
// is a refusal.
bool plausible_crumb(const std::string& body) {
    return !body.empty() && body.size() <= 64 &&
           std::none_of(body.begin(), body.end(), [](char ch) {
               // The cast matters where char is signed: bytes from 0x80 up would be negative there
               // and count as control characters.
               return ch == '<' || ch == '{' || ch == ' ' || ch == '\n' ||
                      static_cast<unsigned char>(ch) < 0x20;
           });
}

// A redirect to the provider's consent pages (consent.<domain>), which no program can answer.
bool asks_for_consent(const HttpResponse& answer) {
    if (answer.status < 300 || answer.status >= 400)
        return false;
    std::string_view host = answer.location;
    if (const auto scheme = host.find("://"); scheme != std::string_view::npos)
        host.remove_prefix(scheme + 3);
    return host.starts_with("consent.");
}

std::string refusal(const HttpResponse& answer) {
    if (answer.status != 200)
        return "the provider refused a session (HTTP " + std::to_string(answer.status) + ")";
    if (answer.body.empty())
        return "the provider refused a session (an empty crumb)";
    // Reached with a 200 whose body is no plausible crumb. Only its start is quoted, which keeps a
    // whole HTML page out of the reason.
    return "the provider refused a session (\"" + answer.body.substr(0, 40) + "\")";
}

} // namespace

// m_backoff reads m_settings, not the moved-from parameter, so m_settings must stay declared
// before it.
YahooSession::YahooSession(const UpstreamHttp& http, std::string api_base, std::string cookie_base,
                           SessionSettings settings, std::function<std::int64_t()> clock_ms)
    : m_http(http), m_api_base(std::move(api_base)), m_cookie_base(std::move(cookie_base)),
      m_settings(std::move(settings)), m_clock_ms(std::move(clock_ms)),
      m_backoff(m_settings.backoff) {}

SessionCredentials YahooSession::get() {
    std::shared_future<SessionCredentials> attempt;
    // Only the leader's promise is tied to m_attempt; the other callers drop theirs unused.
    std::promise<SessionCredentials> lead;
    bool leads = false;
    {
        std::lock_guard lock(m_mutex);
        // The crumb alone marks a cached pair: fetch() accepts an empty cookie but no empty crumb.
        if (!m_credentials.crumb.empty())
            return m_credentials;
        if (m_backoff.paused(m_clock_ms()))
            throw UpstreamFailure(0, m_reason);
        if (!m_attempt.valid()) {
            m_attempt = lead.get_future().share();
            leads = true;
        }
        // Copied under the lock because the leader clears m_attempt when done; the copy keeps the
        // result alive for this caller.
        attempt = m_attempt;
    }
    if (leads) {
        try {
            SessionCredentials fresh = fetch();
            fresh.fresh = true;
            {
                std::lock_guard lock(m_mutex);
                m_credentials = fresh;
                // Later callers get the pair as not fresh and may renew it once; the leader and
                // those waiting with it receive it as fresh through the future.
                m_credentials.fresh = false;
                // Cleared under the same lock that stores the pair, so no caller finds neither of
                // them and starts a second fetch.
                m_attempt = {};
                m_backoff.succeeded();
            }
            lead.set_value(std::move(fresh));
        } catch (const UpstreamFailure& failure) {
            {
                std::lock_guard lock(m_mutex);
                failed_locked(failure.what());
                m_attempt = {};
            }
            lead.set_exception(std::current_exception());
        }
    }
    // The leader reads its result here too, so a failed attempt throws the same UpstreamFailure in
    // it and in the waiting callers.
    return attempt.get();
}

void YahooSession::forget(const SessionCredentials& refused) {
    std::lock_guard lock(m_mutex);
    // A late refusal of an old crumb must not drop its successor: if "a" is refused when "b" is
    // already cached, "b" stays.
    if (m_credentials.crumb == refused.crumb)
        m_credentials = {};
}

void YahooSession::refused(const std::string& reason) {
    std::lock_guard lock(m_mutex);
    // Needed for the pause to take effect, since get() returns a cached pair before it looks at
    // the backoff.
    m_credentials = {};
    failed_locked(reason);
}

std::optional<std::string> YahooSession::paused_reason(std::int64_t now_ms) const {
    std::lock_guard lock(m_mutex);
    // m_reason is not cleared when a pause ends, so the backoff decides here and not the text.
    if (!m_backoff.paused(now_ms))
        return std::nullopt;
    return m_reason;
}

// The caller must hold m_mutex; locking it again here would deadlock, as std::mutex is not
// recursive.
void YahooSession::failed_locked(const std::string& reason) {
    m_reason = reason;
    m_backoff.refused(m_clock_ms());
}

// One attempt: the consent host's cookie, then a crumb with it, both within one deadline.
// Failures carry no status, so that they pause this session rather than every upstream call.
SessionCredentials YahooSession::fetch() const {
    using Steady = std::chrono::steady_clock;
    // Both requests draw on this one allowance: with 5000 ms, a cookie answer that takes 3200
    // leaves 1800 for the crumb.
    const auto deadline = Steady::now() + std::chrono::milliseconds(m_settings.deadline_ms);
    auto get = [&](HttpRequest request) {
        request.user_agent = m_settings.user_agent;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        // Once the deadline has passed, the remainder is zero or negative; the request then gets 1
        // ms.
        request.timeout_ms = static_cast<long>(std::max<std::int64_t>(1, left.count()));
        HttpResponse answer = m_http.get(request);
        if (answer.status == 0)
            throw UpstreamFailure(0, "no answer from the provider: " + answer.error);
        if (asks_for_consent(answer))
            throw UpstreamFailure(0, kConsent);
        return answer;
    };

    HttpRequest consent;
    consent.url = m_cookie_base + "/";
    const HttpResponse cookie_answer = get(consent); // its cookie comes whatever its status
    SessionCredentials credentials;
    // Pairs "a=1" and "b=2" become "a=1; b=2". Without any, the crumb is asked for with no Cookie
    // header.
    for (const auto& pair : cookie_answer.set_cookies)
        credentials.cookie += (credentials.cookie.empty() ? "" : "; ") + pair;

    HttpRequest crumb;
    crumb.url = m_api_base + "/v1/test/getcrumb";
    crumb.max_body_bytes = 4096;
    if (!credentials.cookie.empty())
        crumb.headers.push_back("Cookie: " + credentials.cookie);
    const HttpResponse crumb_answer = get(crumb);
    if (crumb_answer.status != 200 || !plausible_crumb(crumb_answer.body))
        throw UpstreamFailure(0, refusal(crumb_answer));
    credentials.crumb = crumb_answer.body;
    return credentials;
}

} // namespace orvane::service::market
