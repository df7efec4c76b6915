/*
 * Turns market queries into GET requests on one JSON API and hands the parsed bodies to the
 * yahoo_* readers. The public methods build only a path and query; fetch_json adds the host,
 * attaches the session where one is needed and judges the answer, so a reader gets a parsed 200 or
 * 404 body with no reported error in it. Quotes and summaries go through YahooSession, while
 * charts, search, movers and news never touch it, so a paused session does not stop them. Upstream
 * trouble leaves as UpstreamFailure.
 */
#include "market/live/yahoo_provider.h"

#include "market/live/upstream_failure.h"
#include "market/live/upstream_json.h"
#include "market/live/url_encoding.h"
#include "market/live/yahoo_answers.h"

namespace orvane::service::market {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxQuoteSymbols = 200; // longer lists are refused upstream
constexpr int kSearchResults = 10;
constexpr std::string_view kSummaryModules =
    "financialData,assetProfile,summaryDetail,defaultKeyStatistics,recommendationTrend";

// Has no default label, so a compiler that checks enum switches can point out a range added later;
// the return after the switch serves values outside the enumerators.
std::string_view range_name(ChartRange range) {
    switch (range) {
    case ChartRange::day1:
        return "1d";
    case ChartRange::day5:
        return "5d";
    case ChartRange::month1:
        return "1mo";
    case ChartRange::month6:
        return "6mo";
    case ChartRange::year1:
        return "1y";
    case ChartRange::year5:
        return "5y";
    case ChartRange::max:
        return "max";
    }
    return "1mo";
}

std::string_view screener_id(MoverType type) {
    switch (type) {
    case MoverType::day_gainers:
        return "day_gainers";
    case MoverType::day_losers:
        return "day_losers";
    case MoverType::most_actives:
        return "most_actives";
    }
    return "day_gainers";
}

std::string status_text(int status) {
    return "HTTP " + std::to_string(status);
}

// Its methods change nothing but m_session, which does its own locking, so the class needs no
// mutex to be called from many threads.
class YahooProvider final : public MarketProvider {
  public:
    YahooProvider(const UpstreamHttp& http, YahooBases bases, SessionSettings session,
                  std::function<std::int64_t()> clock_ms)
        : m_http(http), m_bases(std::move(bases)),
          m_session(http, m_bases.api, m_bases.cookie, std::move(session), std::move(clock_ms)) {}

    // Splitting is the caller's part: quotes() sends whatever list it is given in one request.
    std::size_t max_quote_batch() const override { return kMaxQuoteSymbols; }

    std::vector<Quote> quotes(std::span<const std::string> symbols) override {
        // Symbols are encoded one at a time and joined afterwards, so the commas between them stay
        // plain separators. An empty span still makes a request, with nothing after "symbols=".
        std::string list;
        for (const auto& symbol : symbols) {
            if (!list.empty())
                list += ',';
            list += url_encode(symbol);
        }
        return yahoo_quotes(
            fetch_json("/v7/finance/quote?formatted=false&symbols=" + list, Session::needed));
    }

    std::optional<std::vector<ChartPoint>> chart(std::string_view symbol,
                                                 ChartRange range) override {
        // The two names must stay matched: ChartRange::day5 gives
        // "?range=5d&interval=15m&includePrePost=false".
        return yahoo_chart(fetch_json(
            "/v8/finance/chart/" + url_encode(symbol) + "?range=" + std::string(range_name(range)) +
                "&interval=" + std::string(yahoo_chart_interval(range)) + "&includePrePost=false",
            Session::none));
    }

    std::optional<json> summary(std::string_view symbol) override {
        return yahoo_summary(
            fetch_json("/v10/finance/quoteSummary/" + url_encode(symbol) +
                           "?formatted=false&modules=" + url_encode(kSummaryModules),
                       Session::needed));
    }

    std::vector<SearchResult> search(std::string_view text) override {
        // Search and news share one endpoint and each sets the other's count to 0, so that an
        // answer carries only the half its reader takes.
        return yahoo_search_results(
            fetch_json("/v1/finance/search?q=" + url_encode(text) +
                           "&quotesCount=" + std::to_string(kSearchResults) + "&newsCount=0",
                       Session::none));
    }

    std::vector<Mover> movers(MoverType type, int count) override {
        // The adjacent literals join into one, so day_losers with a count of 5 ends in
        // "saved?formatted=false&scrIds=day_losers&count=5". The count also goes to the reader.
        return yahoo_movers(fetch_json("/v1/finance/screener/predefined/saved?formatted=false"
                                       "&scrIds=" +
                                           std::string(screener_id(type)) +
                                           "&count=" + std::to_string(count),
                                       Session::none),
                            count);
    }

    std::vector<NewsItem> news(std::string_view query, int limit) override {
        return yahoo_news(fetch_json("/v1/finance/search?q=" + url_encode(query) +
                                         "&quotesCount=0&newsCount=" + std::to_string(limit),
                                     Session::none),
                          limit);
    }

    // Speaks for the session alone: failures of calls made with Session::none leave no trace here.
    std::optional<std::string> session_paused(std::int64_t now_ms) const override {
        return m_session.paused_reason(now_ms);
    }

  private:
    // Besides adding credentials, needed switches on the renewal in fetch_json; with none, a 401
    // or 403 fails like other refused statuses.
    enum class Session { none, needed };

    // GET of the API host; with a session it carries the cookie and crumb, and a refused
    // session is renewed once (a 401 or 403, or "Invalid Crumb" inside a 200); refused again,
    // or refused when just fetched, the session is backed off from. A 404 still yields its body:
    // unknown symbols are told so in it. An error the provider reports inside a 200 answer is a
    // failure with its text.
    json fetch_json(const std::string& path_and_query, Session session) {
        // Runs at most twice, since the only continue needs attempt 0 and the other paths return
        // or throw. With cached credentials and a 401, round 0 forgets them, round 1 gets new
        // ones, and a second 401 ends in refused().
        for (int attempt = 0;; ++attempt) {
            // Built anew in each round, so a retry does not carry the old crumb or cookie along.
            HttpRequest request;
            request.url = m_bases.api + path_and_query;
            SessionCredentials credentials;
            if (session == Session::needed) {
                credentials = m_session.get();
                // Appending with "&" relies on path_and_query already holding a "?", as both
                // callers with a session do.
                request.url += "&crumb=" + url_encode(credentials.crumb);
                request.headers.push_back("Cookie: " + credentials.cookie);
            }
            request.headers.emplace_back("Accept: application/json");
            const HttpResponse response = m_http.get(request);
            // Status 0 means there is no body to judge. The session is neither forgotten nor
            // backed off from, as nothing was said against it.
            if (response.status == 0)
                throw UpstreamFailure(0, "no answer from the provider: " + response.error);
            // A body that is not JSON is no failure yet: a 401 with an HTML page must still reach
            // the session branch below.
            auto parsed = parse_upstream_json(response.body);
            const auto reported = parsed ? yahoo_reported_error(*parsed) : std::nullopt;
            const bool session_refused = response.status == 401 || response.status == 403 ||
                                         (reported && reported->session_refused);
            if (session == Session::needed && session_refused) {
                if (attempt == 0 && !credentials.fresh) {
                    // Passes the refused pair along, so that a newer one stored by another thread
                    // meanwhile survives.
                    m_session.forget(credentials);
                    continue;
                }
                const std::string why = "the provider keeps refusing its session (" +
                                        (reported ? reported->text : status_text(response.status)) +
                                        ")";
                // The text is kept as the reason of the backoff: while that lasts, get() throws it
                // and session_paused() returns it.
                m_session.refused(why);
                throw UpstreamFailure(response.status, why);
            }
            // Tested before the JSON check, so that an HTML error page is reported by its status
            // and not as a malformed answer.
            if (response.status != 200 && response.status != 404)
                throw UpstreamFailure(response.status, "the provider refused the request (" +
                                                           status_text(response.status) + ")");
            if (!parsed)
                throw UpstreamFailure(response.status, "the provider's answer is not JSON");
            if (reported)
                throw UpstreamFailure(response.status, "the provider reports: " + reported->text);
            // The move is needed because *parsed is not the plain name of a local; without it the
            // whole tree would be copied.
            return std::move(*parsed);
        }
    }

    const UpstreamHttp& m_http;
    // Must stay declared before m_session, whose constructor arguments read it: members are
    // initialised in declaration order, and the bases parameter has been moved from by then.
    const YahooBases m_bases;
    YahooSession m_session;
};

} // namespace

// Steps widen with the range to keep the number of points moderate: a year of "1d" is about 250
// trading days, five years of "1wk" about 260 points.
std::string_view yahoo_chart_interval(ChartRange range) {
    switch (range) {
    case ChartRange::day1:
        return "5m";
    case ChartRange::day5:
        return "15m";
    case ChartRange::month1:
        return "60m";
    case ChartRange::month6:
    case ChartRange::year1:
        return "1d";
    case ChartRange::year5:
        return "1wk";
    case ChartRange::max:
        return "1mo";
    }
    // Daily points for a value outside the enumerators, which chart() pairs with range_name's
    // fallback of one month.
    return "1d";
}

std::unique_ptr<MarketProvider> make_yahoo_provider(const UpstreamHttp& http, YahooBases bases,
                                                    SessionSettings session,
                                                    std::function<std::int64_t()> clock_ms) {
    return std::make_unique<YahooProvider>(http, std::move(bases), std::move(session),
                                           std::move(clock_ms));
}

} // namespace orvane::service::market
