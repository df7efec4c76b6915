#include "http/market_routes.h"

#include "http/reply.h"
#include "market/json_text.h"
#include "market/market_json.h"
#include "market/market_unavailable.h"
#include "market/symbol_rules.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::service {
namespace {

constexpr std::size_t kMaxBatchSymbols = 250;
constexpr std::size_t kMaxSearchLength = 100;
constexpr std::size_t kMaxNewsQueryLength = 100;
constexpr int kMaxMoverCount = 100;
constexpr int kMaxNewsLimit = 100;
constexpr std::size_t kMaxCachedBatches = 64;

std::string param_or(const httplib::Request& req, const char* name, std::string fallback) {
    return req.has_param(name) ? req.get_param_value(name) : std::move(fallback);
}

// A whole decimal number within [low, high]; nullopt for anything else.
std::optional<int> parse_bounded_int(std::string_view text, int low, int high) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

std::vector<std::string> split_symbols(std::string_view list) {
    std::vector<std::string> symbols;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const auto piece = list.substr(0, comma);
        if (market::is_symbol_shaped(piece))
            symbols.emplace_back(piece);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return symbols;
}

// The symbol of a /api/quote/{symbol}... path (percent-decoded by the server), or
// an error answer already written.
std::optional<std::string> path_symbol(const httplib::Request& req, httplib::Response& res) {
    std::string symbol = req.matches[1];
    if (!market::is_symbol_shaped(symbol)) {
        reply_error(res, 400, "Invalid symbol");
        return std::nullopt;
    }
    return symbol;
}

// Market answers keep every number as the source gave it (see json_text.h).
void reply_market_json(httplib::Response& res, const nlohmann::json& body) {
    res.status = 200;
    res.set_content(market::json_text(body), "application/json");
}

void reply_unknown_symbol(httplib::Response& res, const std::string& symbol) {
    reply_error(res, 404, "Unknown symbol: " + symbol);
}

// Rendered batch answers by symbol list, valid for one quotes version of the source: every
// dashboard asks for the same list every 30 seconds. A body is immutable once stored, so
// every answer sends the one shared copy instead of copying 20 KB per request.
class BatchCache {
  public:
    using Body = std::shared_ptr<const std::string>;

    Body find(const std::string& list, std::int64_t version) const {
        std::shared_lock lock(m_mutex);
        const auto found = m_bodies.find(list);
        if (found == m_bodies.end() || found->second.version != version)
            return nullptr;
        return found->second.body;
    }
    void store(const std::string& list, std::int64_t version, Body body) {
        std::unique_lock lock(m_mutex);
        if (m_bodies.size() >= kMaxCachedBatches && !m_bodies.contains(list))
            m_bodies.clear();
        m_bodies[list] = {version, std::move(body)};
    }

  private:
    struct Entry {
        std::int64_t version = 0;
        Body body;
    };
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::string, Entry> m_bodies;
};

// The server sends a provider's bytes as they come; the provider keeps the body alive until
// the answer is sent.
void reply_shared_json(httplib::Response& res, BatchCache::Body body) {
    res.status = 200;
    const auto size = body->size();
    res.set_content_provider(
        size, "application/json",
        [body = std::move(body)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(body->data() + offset, length);
        });
}

void get_batch(market::MarketSource& source, BatchCache& cache, const httplib::Request& req,
               httplib::Response& res) {
    if (!req.has_param("symbols"))
        return reply_error(res, 400, "Missing symbols");
    const std::string list = req.get_param_value("symbols");
    const std::int64_t version = source.quotes_version();
    if (auto body = cache.find(list, version))
        return reply_shared_json(res, std::move(body));
    const auto symbols = split_symbols(list);
    if (symbols.size() > kMaxBatchSymbols)
        return reply_error(res, 400, "Too many symbols");
    auto body = std::make_shared<const std::string>(
        "{\"quotes\":" + market::quotes_json_text(source.quotes(symbols)) + "}");
    cache.store(list, version, body);
    reply_shared_json(res, std::move(body));
}

void get_quote(market::MarketSource& source, const httplib::Request& req, httplib::Response& res) {
    const auto symbol = path_symbol(req, res);
    if (!symbol)
        return;
    const auto quote = source.quote(*symbol);
    if (!quote)
        return reply_unknown_symbol(res, *symbol);
    res.status = 200;
    res.set_content("{\"quote\":" + market::quote_json_text(*quote) + "}", "application/json");
}

void get_chart(market::MarketSource& source, const httplib::Request& req, httplib::Response& res) {
    const auto symbol = path_symbol(req, res);
    if (!symbol)
        return;
    const auto range = market::parse_chart_range(param_or(req, "range", "1mo"));
    if (!range)
        return reply_error(res, 400, "Invalid range");
    const auto points = source.chart(*symbol, *range);
    if (!points)
        return reply_unknown_symbol(res, *symbol);
    reply_market_json(res, nlohmann::json{{"points", *points}});
}

void get_summary(market::MarketSource& source, const httplib::Request& req,
                 httplib::Response& res) {
    const auto symbol = path_symbol(req, res);
    if (!symbol)
        return;
    const auto summary = source.summary(*symbol);
    if (!summary)
        return reply_unknown_symbol(res, *symbol);
    reply_market_json(res, nlohmann::json{{"summary", *summary}});
}

void get_search(market::MarketSource& source, const httplib::Request& req, httplib::Response& res) {
    const auto text = param_or(req, "q", "");
    if (text.size() > kMaxSearchLength)
        return reply_market_json(res, nlohmann::json{{"results", nlohmann::json::array()}});
    reply_market_json(res, nlohmann::json{{"results", source.search(text)}});
}

void get_movers(market::MarketSource& source, const httplib::Request& req, httplib::Response& res) {
    const auto type = market::parse_mover_type(param_or(req, "type", "day_gainers"));
    if (!type)
        return reply_error(res, 400, "Invalid movers type");
    const auto count = parse_bounded_int(param_or(req, "count", "10"), 1, kMaxMoverCount);
    if (!count)
        return reply_error(res, 400, "Invalid count");
    reply_market_json(res, nlohmann::json{{"items", source.movers(*type, *count)}});
}

void get_news(market::MarketSource& source, const httplib::Request& req, httplib::Response& res) {
    const auto query = param_or(req, "q", "stock market");
    if (query.size() > kMaxNewsQueryLength)
        return reply_error(res, 400, "Query too long");
    const auto limit = parse_bounded_int(param_or(req, "limit", "20"), 1, kMaxNewsLimit);
    if (!limit)
        return reply_error(res, 400, "Invalid limit");
    reply_market_json(res, nlohmann::json{{"items", source.news(query, *limit)}});
}

void get_article(market::MarketSource& source, const httplib::Request& req,
                 httplib::Response& res) {
    const auto article = source.article(std::string(req.matches[1]));
    if (!article)
        return reply_error(res, 404, "Article not found");
    reply_market_json(res, *article);
}

void get_status(market::MarketSource& source, const httplib::Request&, httplib::Response& res) {
    const auto status = source.status();
    nlohmann::json body{{"market", status.market},
                        {"state", status.backing_off ? "backing-off" : "ok"}};
    if (status.backing_off)
        body["reason"] = status.reason;
    reply_market_json(res, body);
}

// A market whose upstream cannot answer makes the request fail with its reason.
template <typename Handler> void answer_or_unavailable(httplib::Response& res, Handler&& handler) {
    try {
        handler();
    } catch (const market::MarketUnavailable& unavailable) {
        res = httplib::Response();
        reply_error(res, 502, unavailable.what());
    }
}

} // namespace

void register_market_routes(Router& server, market::MarketSource& source) {
    auto route = [&source](auto handler) {
        return [&source, handler](const httplib::Request& req, httplib::Response& res) {
            answer_or_unavailable(res, [&] { handler(source, req, res); });
        };
    };
    // Patterns are tried in the order they are registered: batch before {symbol}.
    auto cache = std::make_shared<BatchCache>();
    server.Get("/api/quote/batch",
               [&source, cache](const httplib::Request& req, httplib::Response& res) {
                   answer_or_unavailable(res, [&] { get_batch(source, *cache, req, res); });
               });
    server.Get(R"(/api/quote/([^/]+)/chart)", route(get_chart));
    server.Get(R"(/api/quote/([^/]+)/summary)", route(get_summary));
    server.Get(R"(/api/quote/([^/]+))", route(get_quote));
    server.Get("/api/search", route(get_search));
    server.Get("/api/movers", route(get_movers));
    server.Get("/api/news", route(get_news));
    server.Get(R"(/api/news/article/([^/]+))", route(get_article));
    server.Get("/api/status", route(get_status));
}

} // namespace orvane::service
