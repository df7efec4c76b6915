// The live market: the provider's answers through the cache, the coalescing of concurrent
// requests and the back-off. Cache keys name the resource (kind, upper-case symbol, range...).
#include "market/live/live_market.h"

#include "core/wait_scope.h"
#include "market/article/extraction_thread.h"
#include "market/article/page_fetcher.h"
#include "market/live/market_provider.h"
#include "market/live/news_index.h"
#include "market/live/upstream_failure.h"
#include "market/live/yahoo_provider.h"
#include "market/market_unavailable.h"
#include "market/response_cache.h"
#include "market/single_flight.h"
#include "market/symbol_rules.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <span>
#include <unordered_map>

namespace orvane::service::market {
namespace {

using nlohmann::json;

constexpr std::int64_t kQuotesVersionPeriodMs = 1000;
constexpr std::int64_t kNewsItemMemoryMs = 24 * 3'600'000; // articles of listed news stay readable
// After a page this large, the allocator hands its free memory back to the system.
constexpr std::size_t kTrimAfterPageBytes = 256 * 1024;
const std::string kBackedOff = "the provider asked to slow down; try again in a moment";
const std::string kNoRoom = "too many requests are waiting for the provider; try again in a moment";

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return out;
}

std::int64_t system_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string base_or(const std::map<std::string, std::string>& bases, const std::string& name,
                    std::string fallback) {
    const auto found = bases.find(name);
    std::string base = found == bases.end() ? std::move(fallback) : found->second;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// Rough sizes of cached values, for the cache's memory bound.
std::size_t size_of(const NewsItem& item) {
    std::size_t bytes = sizeof(NewsItem) + item.uuid.size() + item.title.size() +
                        item.publisher.size() + item.link.size();
    for (const auto& ticker : item.related_tickers)
        bytes += sizeof(std::string) + ticker.size();
    return bytes;
}
std::size_t size_of(const std::optional<Quote>& quote) {
    if (!quote)
        return sizeof(quote);
    return sizeof(Quote) + quote->symbol.size() + quote->short_name.size() +
           quote->long_name.size() + quote->currency.size() + quote->exchange.size();
}

PageFetchSettings page_settings(const LiveSettings& settings) {
    PageFetchSettings pages;
    pages.max_bytes = settings.article_page_bytes;
    pages.allow_private_hosts = settings.allow_private_article_hosts;
    pages.address_allowed = settings.article_address_allowed;
    return pages;
}

ArticleContent article_failure(const char* reason) {
    ArticleContent failed;
    failed.reason = reason;
    return failed;
}

class LiveMarket final : public MarketSource {
  public:
    explicit LiveMarket(LiveSettings settings)
        : m_settings(std::move(settings)), m_http(m_settings.http),
          m_provider(make_yahoo_provider(
              m_http,
              YahooBases{base_or(m_settings.upstream_bases, "yahoo", YahooBases{}.api),
                         base_or(m_settings.upstream_bases, "yahoo-cookie", YahooBases{}.cookie)},
              m_settings.session, [this] { return now_ms(); })),
          m_pages(m_settings.http, page_settings(m_settings)), m_cache(m_settings.cache_bytes),
          m_news(m_settings.news_index_items, kNewsItemMemoryMs), m_backoff(m_settings.backoff) {
        if (!m_settings.clock_ms)
            m_settings.clock_ms = system_ms;
    }

    std::optional<Quote> quote(std::string_view symbol) const override {
        const std::string one(symbol);
        auto found = quotes(std::span<const std::string>(&one, 1));
        if (found.empty())
            return std::nullopt;
        return std::move(found.front());
    }

    std::vector<Quote> quotes(std::span<const std::string> symbols) const override {
        const std::int64_t now = now_ms();
        std::unordered_map<std::string, QuoteValue> known;
        std::unordered_map<std::string, std::optional<ResponseCache::Hit>> expired;
        std::vector<std::string> missing;
        for (const auto& symbol : symbols) {
            const std::string key = ascii_upper(symbol);
            if (known.contains(key) || expired.contains(key))
                continue;
            auto hit = m_cache.find(quote_key(key), now);
            if (hit && hit->fresh) {
                known[key] = std::static_pointer_cast<const std::optional<Quote>>(hit->value);
            } else {
                expired[key] = std::move(hit);
                missing.push_back(key);
            }
        }
        if (!missing.empty())
            fetch_quotes(missing, expired, known, now);

        std::vector<Quote> out;
        out.reserve(symbols.size());
        for (const auto& symbol : symbols) {
            const auto found = known.find(ascii_upper(symbol));
            if (found == known.end() || !found->second || !*found->second)
                continue;
            out.push_back(**found->second);
            out.back().symbol = symbol;
        }
        return out;
    }

    std::int64_t quotes_version() const override {
        // Quotes change only when one is stored; the second in it makes answers built from
        // them be rebuilt at least once a second, so that an expired quote is asked for again
        // within a second of its expiry rather than only when something else changes.
        return (now_ms() / kQuotesVersionPeriodMs) * 1'000'000'007 + m_quote_generation.load();
    }

    std::optional<std::vector<ChartPoint>> chart(std::string_view symbol,
                                                 ChartRange range) const override {
        using Points = std::optional<std::vector<ChartPoint>>;
        const std::string key = "chart:" + ascii_upper(symbol) + ':' + std::to_string(int(range));
        const auto& times = m_settings.times;
        const std::int64_t fresh_for = range == ChartRange::day1 || range == ChartRange::day5
                                           ? times.chart_intraday_ms
                                       : range == ChartRange::month1 ? times.chart_month_ms
                                                                     : times.chart_daily_ms;
        return *cached<Points>(
            key, [&] { return m_provider->chart(ascii_upper(symbol), range); },
            [&](const Points&) { return fresh_for; },
            [](const Points& points) {
                return sizeof(Points) + (points ? points->size() * sizeof(ChartPoint) : 0);
            });
    }

    std::optional<json> summary(std::string_view symbol) const override {
        using Summary = std::optional<json>;
        return *cached<Summary>(
            "summary:" + ascii_upper(symbol),
            [&] { return m_provider->summary(ascii_upper(symbol)); },
            [&](const Summary&) { return m_settings.times.summary_ms; },
            [](const Summary& summary) {
                return summary ? summary->dump().size() * 3 : sizeof(Summary);
            });
    }

    std::vector<SearchResult> search(std::string_view text) const override {
        const std::string query = lower(text);
        if (query.find_first_not_of(" \t") == std::string::npos)
            return {};
        using Results = std::vector<SearchResult>;
        return *cached<Results>(
            "search:" + query, [&] { return m_provider->search(text); },
            [&](const Results&) { return m_settings.times.search_ms; },
            [](const Results& results) { return results.size() * 160 + sizeof(Results); });
    }

    std::vector<Mover> movers(MoverType type, int count) const override {
        using Movers = std::vector<Mover>;
        return *cached<Movers>(
            "movers:" + std::to_string(int(type)) + ':' + std::to_string(count),
            [&] { return m_provider->movers(type, count); },
            [&](const Movers&) { return m_settings.times.movers_ms; },
            [](const Movers& movers) { return movers.size() * 96 + sizeof(Movers); });
    }

    std::vector<NewsItem> news(std::string_view query, int limit) const override {
        using Items = std::vector<NewsItem>;
        auto listing = cached<Items>(
            "news:" + lower(query) + ':' + std::to_string(limit),
            [&] { return m_provider->news(query, limit); },
            [&](const Items&) { return m_settings.times.news_ms; },
            [](const Items& items) {
                std::size_t bytes = sizeof(Items);
                for (const auto& item : items)
                    bytes += size_of(item);
                return bytes;
            });
        // Served from the cache or not, the listing's articles stay readable.
        m_news.listed(*listing, now_ms());
        return *listing;
    }

    // Only items of a news list this service gave out can be read: the uuid names the link.
    std::optional<ArticleResponse> article(std::string_view uuid) const override {
        const std::int64_t now = now_ms();
        const auto item = m_news.find(uuid, now);
        if (!item)
            return std::nullopt;
        const std::string key = "article:" + std::string(uuid);
        std::shared_ptr<const ArticleContent> content;
        if (const auto hit = m_cache.find(key, now); hit && hit->fresh) {
            content = std::static_pointer_cast<const ArticleContent>(hit->value);
        } else {
            if (!may_wait())
                unavailable(kNoRoom);
            content = m_flights.run<ArticleContent>(key, [&] {
                auto fetched = std::make_shared<const ArticleContent>(article_content(item->link));
                m_cache.store(key, fetched, fetched->content_html.size() + sizeof(ArticleContent),
                              now_ms(),
                              fetched->ok || fetched->reason == "no_content"
                                  ? m_settings.times.article_ms
                                  : m_settings.times.article_failure_ms);
                return fetched;
            });
        }
        return ArticleResponse{*item, *content};
    }

    MarketStatus status() const override {
        const std::int64_t now = now_ms();
        if (m_backoff.paused(now))
            return {"live", true, kBackedOff};
        if (auto why = m_provider->session_paused(now))
            return {"live", true, *why};
        return {"live", false, {}};
    }

  private:
    using QuoteValue = std::shared_ptr<const std::optional<Quote>>;

    static std::string quote_key(const std::string& upper_symbol) {
        return "quote:" + upper_symbol;
    }

    std::int64_t now_ms() const { return m_settings.clock_ms(); }

    std::int64_t quote_fresh_for(const std::optional<Quote>& quote) const {
        return quote && quote->market_state == "REGULAR" ? m_settings.times.quote_open_ms
                                                         : m_settings.times.quote_closed_ms;
    }

    bool servable(const std::optional<ResponseCache::Hit>& hit, std::int64_t now) const {
        return hit && now - hit->stored_ms <= m_settings.times.stale_limit_ms;
    }

    // One upstream call: success ends a back-off, a refusal starts or lengthens one.
    template <typename Call> auto call_upstream(Call&& call) const {
        try {
            auto value = call();
            m_backoff.succeeded();
            return value;
        } catch (const UpstreamFailure& failure) {
            if (failure.asks_to_back_off())
                m_backoff.refused(now_ms());
            throw;
        } catch (const json::exception&) {
            throw UpstreamFailure(0, "unexpected answer from the provider");
        }
    }

    [[noreturn]] static void unavailable(const std::string& why) {
        throw MarketUnavailable("Market data is unavailable: " + why);
    }

    // A fresh cached value, else one upstream call shared by concurrent callers, else (when
    // that fails or the upstream is backed off from) the last answer while recent enough.
    template <typename T, typename Fetch, typename FreshFor, typename SizeOf>
    std::shared_ptr<const T> cached(const std::string& key, Fetch&& fetch, FreshFor&& fresh_for,
                                    SizeOf&& size_of_value) const {
        const std::int64_t now = now_ms();
        const auto hit = m_cache.find(key, now);
        if (hit && hit->fresh)
            return std::static_pointer_cast<const T>(hit->value);
        // Past this check the answer waits for the upstream, or for another request's call.
        if (const bool paused = m_backoff.paused(now); paused || !may_wait()) {
            if (servable(hit, now))
                return std::static_pointer_cast<const T>(hit->value);
            unavailable(paused ? kBackedOff : kNoRoom);
        }
        try {
            return m_flights.run<T>(key, [&] {
                // A call that ended between the look-up above and now left its answer here.
                if (const auto stored = m_cache.find(key, now_ms()); stored && stored->fresh)
                    return std::static_pointer_cast<const T>(stored->value);
                auto value = std::make_shared<const T>(call_upstream(fetch));
                m_cache.store(key, value, size_of_value(*value), now_ms(), fresh_for(*value));
                return value;
            });
        } catch (const UpstreamFailure& failure) {
            if (servable(hit, now))
                return std::static_pointer_cast<const T>(hit->value);
            unavailable(failure.what());
        }
    }

    using Tickets = std::vector<std::pair<std::string, SingleFlight::Ticket>>;
    using Expired = std::unordered_map<std::string, std::optional<ResponseCache::Hit>>;
    using Known = std::unordered_map<std::string, QuoteValue>;

    // The symbols a request could not get, and why.
    struct Shortfall {
        std::vector<std::string> symbols;
        std::string reason = kBackedOff;
    };

    // Quotes for symbols that have no fresh answer: each symbol that nobody is fetching yet is
    // asked for by this request, the others are awaited from the requests that fetch them;
    // whatever fails is served from an older answer while one is recent enough.
    void fetch_quotes(const std::vector<std::string>& missing, Expired& expired, Known& known,
                      std::int64_t now) const {
        Shortfall shortfall;
        // Checked before joining any fetch, which would then have to be settled.
        if (const bool paused = m_backoff.paused(now); paused || !may_wait()) {
            shortfall.symbols = missing;
            shortfall.reason = paused ? kBackedOff : kNoRoom;
        } else {
            Tickets waiting;
            Tickets leading = claim_quotes(missing, known, waiting);
            fetch_led_quotes(leading, known, shortfall);
            await_quotes(waiting, known, shortfall);
        }
        serve_stale_quotes(shortfall, expired, known, now);
    }

    // Joins the fetch of every missing symbol at once, so that requests for the same symbols
    // at the same moment do not each lead a part of them. Returns the tickets this request
    // leads; those it waits for go to `waiting`.
    Tickets claim_quotes(const std::vector<std::string>& missing, Known& known,
                         Tickets& waiting) const {
        std::vector<std::string> keys;
        keys.reserve(missing.size());
        for (const auto& symbol : missing)
            keys.push_back(quote_key(symbol));
        auto tickets = m_flights.join_all(keys);
        Tickets leading;
        for (std::size_t k = 0; k < missing.size(); ++k) {
            const std::string& symbol = missing[k];
            auto& ticket = tickets[k];
            if (!ticket.leads()) {
                waiting.emplace_back(symbol, std::move(ticket));
                continue;
            }
            // A call that ended since the look-up left its answer in the cache.
            if (const auto stored = m_cache.find(quote_key(symbol), now_ms());
                stored && stored->fresh) {
                known[symbol] = std::static_pointer_cast<const std::optional<Quote>>(stored->value);
                m_flights.settle(ticket, stored->value);
                continue;
            }
            leading.emplace_back(symbol, std::move(ticket));
        }
        return leading;
    }

    // Asks the upstream for the led symbols in calls of at most the provider's batch size.
    void fetch_led_quotes(Tickets& leading, Known& known, Shortfall& shortfall) const {
        const std::size_t chunk = std::max<std::size_t>(1, m_provider->max_quote_batch());
        for (std::size_t begin = 0; begin < leading.size(); begin += chunk) {
            const std::span<std::pair<std::string, SingleFlight::Ticket>> part(
                leading.data() + begin, std::min(chunk, leading.size() - begin));
            try {
                store_quote_batch(part, known);
            } catch (...) {
                // Every ticket of the chunk is settled, so no waiting request hangs.
                const auto failure = std::current_exception();
                for (auto& [symbol, ticket] : part)
                    if (!known.contains(symbol)) {
                        m_flights.fail(ticket, failure);
                        shortfall.symbols.push_back(symbol);
                    }
                shortfall.reason = describe(failure);
            }
        }
    }

    // One upstream call for a chunk; each symbol's answer (or its absence) is cached and
    // handed to the requests waiting for it.
    void store_quote_batch(std::span<std::pair<std::string, SingleFlight::Ticket>> part,
                           Known& known) const {
        std::vector<std::string> symbols;
        symbols.reserve(part.size());
        for (const auto& [symbol, ticket] : part)
            symbols.push_back(symbol);
        const auto answered = call_upstream([&] { return m_provider->quotes(symbols); });
        std::unordered_map<std::string, const Quote*> by_symbol;
        for (const auto& quote : answered)
            by_symbol.emplace(ascii_upper(quote.symbol), &quote);
        const std::int64_t stored_at = now_ms();
        for (auto& [symbol, ticket] : part) {
            const auto found = by_symbol.find(symbol);
            auto value = std::make_shared<const std::optional<Quote>>(
                found == by_symbol.end() ? std::nullopt : std::optional<Quote>(*found->second));
            m_cache.store(quote_key(symbol), value, size_of(*value), stored_at,
                          quote_fresh_for(*value));
            known[symbol] = value;
            m_flights.settle(ticket, value);
        }
        ++m_quote_generation;
    }

    void await_quotes(Tickets& waiting, Known& known, Shortfall& shortfall) const {
        for (auto& [symbol, ticket] : waiting) {
            try {
                known[symbol] = std::static_pointer_cast<const std::optional<Quote>>(ticket.wait());
            } catch (...) {
                shortfall.symbols.push_back(symbol);
                shortfall.reason = describe(std::current_exception());
            }
        }
    }

    // Nothing is left out silently: a symbol without any recent answer fails the request.
    void serve_stale_quotes(const Shortfall& shortfall, Expired& expired, Known& known,
                            std::int64_t now) const {
        for (const auto& symbol : shortfall.symbols) {
            const auto& hit = expired[symbol];
            if (!servable(hit, now))
                unavailable(shortfall.reason);
            known[symbol] = std::static_pointer_cast<const std::optional<Quote>>(hit->value);
        }
    }

    static std::string describe(const std::exception_ptr& failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            return error.what();
        } catch (...) {
            return "unknown failure";
        }
    }

    // The page behind a news link, fetched and extracted within one deadline.
    ArticleContent article_content(const std::string& link) const {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(m_settings.article_deadline_ms);
        FetchedPage page = m_pages.fetch(link, deadline);
        if (page.outcome == FetchedPage::Outcome::refused)
            return article_failure("refused");
        if (page.outcome != FetchedPage::Outcome::fetched || page.status != 200)
            return article_failure("fetch");
        const std::string type = lower(page.content_type);
        if (!type.empty() && type.find("html") == std::string::npos)
            return article_failure("no_content");
        const bool large = page.body.size() > kTrimAfterPageBytes;
        ArticleContent content = extract_article_until(std::move(page.body), deadline);
        if (large)
            malloc_trim(0);
        return content;
    }

    LiveSettings m_settings;
    UpstreamHttp m_http;
    std::unique_ptr<MarketProvider> m_provider;
    PageFetcher m_pages;
    mutable ResponseCache m_cache;
    mutable NewsIndex m_news;
    mutable SingleFlight m_flights;
    mutable UpstreamBackoff m_backoff;
    mutable std::atomic<std::int64_t> m_quote_generation = 0;
};

} // namespace

bool is_upstream_name(const std::string& name) {
    return name == "yahoo" || name == "yahoo-cookie";
}

std::unique_ptr<MarketSource> make_live_market(LiveSettings settings) {
    return std::make_unique<LiveMarket>(std::move(settings));
}

} // namespace orvane::service::market
