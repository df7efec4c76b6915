#include "market/live/yahoo_provider.h"

#include "market/live/upstream_failure.h"
#include "market/live/upstream_json.h"
#include "market/live/url_encoding.h"
#include "market/live/yahoo_answers.h"

#include <algorithm>
#include <mutex>

namespace orvane::service::market {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxQuoteSymbols = 200; // longer lists are refused upstream
constexpr int kSearchResults = 10;
constexpr std::string_view kSummaryModules =
    "financialData,assetProfile,summaryDetail,defaultKeyStatistics,recommendationTrend";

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

// A crumb is a short token; anything else (an HTML page, a JSON error) is a refusal.
bool plausible_crumb(const std::string& body) {
    return !body.empty() && body.size() <= 64 &&
           std::none_of(body.begin(), body.end(), [](char ch) {
               return ch == '<' || ch == '{' || ch == ' ' || ch == '\n' ||
                      static_cast<unsigned char>(ch) < 0x20;
           });
}

std::string status_text(int status) {
    return "HTTP " + std::to_string(status);
}

class YahooProvider final : public MarketProvider {
  public:
    YahooProvider(const UpstreamHttp& http, YahooBases bases)
        : m_http(http), m_bases(std::move(bases)) {}

    std::size_t max_quote_batch() const override { return kMaxQuoteSymbols; }

    std::vector<Quote> quotes(std::span<const std::string> symbols) override {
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
        return yahoo_search_results(
            fetch_json("/v1/finance/search?q=" + url_encode(text) +
                           "&quotesCount=" + std::to_string(kSearchResults) + "&newsCount=0",
                       Session::none));
    }

    std::vector<Mover> movers(MoverType type, int count) override {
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

  private:
    enum class Session { none, needed };
    struct Credentials {
        std::string cookie;
        std::string crumb;
    };

    // GET of the API host; with a session it carries the cookie and crumb, and a refused
    // session is renewed once. A 404 still yields its body: unknown symbols are told so in it.
    json fetch_json(const std::string& path_and_query, Session session) {
        for (int attempt = 0;; ++attempt) {
            HttpRequest request;
            request.url = m_bases.api + path_and_query;
            if (session == Session::needed) {
                const Credentials credentials = session_credentials();
                request.url += "&crumb=" + url_encode(credentials.crumb);
                request.headers.push_back("Cookie: " + credentials.cookie);
            }
            request.headers.emplace_back("Accept: application/json");
            const HttpResponse response = m_http.get(request);
            if (response.status == 0)
                throw UpstreamFailure(0, "no answer from the provider: " + response.error);
            if (session == Session::needed && (response.status == 401 || response.status == 403) &&
                attempt == 0) {
                forget_session();
                continue;
            }
            if (response.status != 200 && response.status != 404)
                throw UpstreamFailure(response.status, "the provider refused the request (" +
                                                           status_text(response.status) + ")");
            auto parsed = parse_upstream_json(response.body);
            if (!parsed)
                throw UpstreamFailure(response.status, "the provider's answer is not JSON");
            return std::move(*parsed);
        }
    }

    Credentials session_credentials() {
        std::lock_guard lock(m_session_mutex);
        if (!m_credentials.crumb.empty())
            return m_credentials;
        int last_status = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The consent host answers with its cookie whatever its status.
            HttpRequest consent;
            consent.url = m_bases.cookie + "/";
            const HttpResponse cookie_answer = m_http.get(consent);
            if (cookie_answer.status == 0)
                throw UpstreamFailure(0, "no answer from the provider: " + cookie_answer.error);
            std::string cookie;
            for (const auto& pair : cookie_answer.set_cookies)
                cookie += (cookie.empty() ? "" : "; ") + pair;

            HttpRequest crumb;
            crumb.url = m_bases.api + "/v1/test/getcrumb";
            crumb.max_body_bytes = 4096;
            if (!cookie.empty())
                crumb.headers.push_back("Cookie: " + cookie);
            const HttpResponse crumb_answer = m_http.get(crumb);
            last_status = crumb_answer.status;
            if (crumb_answer.status == 200 && plausible_crumb(crumb_answer.body)) {
                m_credentials = {cookie, crumb_answer.body};
                return m_credentials;
            }
            if (crumb_answer.status == 0 || crumb_answer.status == 429 ||
                crumb_answer.status >= 500)
                break; // retrying at once would not help
        }
        throw UpstreamFailure(last_status, last_status == 0 ? "no answer from the provider"
                                                            : "the provider refused a session (" +
                                                                  status_text(last_status) + ")");
    }

    void forget_session() {
        std::lock_guard lock(m_session_mutex);
        m_credentials = {};
    }

    const UpstreamHttp& m_http;
    const YahooBases m_bases;
    std::mutex m_session_mutex;
    Credentials m_credentials;
};

} // namespace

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
    return "1d";
}

std::unique_ptr<MarketProvider> make_yahoo_provider(const UpstreamHttp& http, YahooBases bases) {
    return std::make_unique<YahooProvider>(http, std::move(bases));
}

} // namespace orvane::service::market
