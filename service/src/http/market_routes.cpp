/*
 * Answers the market routes from a market::MarketSource: quotes, charts, sparks, search, movers,
 * news and status. register_market_routes binds the source to the handlers and wraps them in
 * answer_or_unavailable, so a handler can call the source without catching MarketUnavailable
 * itself. Limits on lists, counts and text lengths are checked before the source is asked for the
 * data. Replies are built as JSON text, and only the batch route keeps its finished text for
 * reuse, under the quotes version it was made for.
 */
#include "http/market_routes.h"

#include "http/error_reply.h"
#include "http/reply.h"
#include "market/batch_cache.h"
#include "market/json_text.h"
#include "market/market_json.h"
#include "market/market_unavailable.h"
#include "market/request_limits.h"
#include "market/spark.h"
#include "market/symbol_rules.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::service {
namespace {

// A whole decimal number within [low, high]; nullopt for anything else.
std::optional<int> parse_bounded_int(std::string_view text, int low, int high) {
    // The text must be consumed to its end: with bounds 1 and 50, "10" gives 10, while "", "10x",
    // "+10", "0" and "51" give nullopt. A value too large for int is reported in ec.
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// The symbol of a /api/quote/{symbol}... path (percent-decoded by the server).
Result<std::string> path_symbol(const Request& req) {
    const auto& symbol = req.path_param(0);
    if (!market::is_symbol_shaped(symbol))
        return invalid_input("Invalid symbol");
    return symbol;
}

// Market answers keep every number as the source gave it (see json_text.h).
Response reply_market_json(const nlohmann::json& body) {
    return reply_json_text(200, market::json_text(body));
}

Response unknown_symbol(const std::string& symbol) {
    return reply_failure(not_found("Unknown symbol: " + symbol));
}

// Looks up the finished text by the raw symbols parameter and the quotes version, so a hit skips
// both splitting the list and building the JSON. A list over the limit is turned away before
// store, so the cache is never given its answer.
Response get_batch(market::MarketSource& source, market::BatchCache& cache, const Request& req) {
    const auto* list = req.query_value("symbols");
    if (!list)
        return reply_failure(invalid_input("Missing symbols"));
    // The version must be read before the quotes. If they change in between, newer quotes are
    // filed under the old version, which does no harm; read afterwards, old quotes could be filed
    // under the new version and served as current.
    const std::int64_t version = source.quotes_version();
    if (auto body = cache.find(*list, version))
        return reply_json_text(200, std::move(body));
    const auto symbols = market::symbols_in_list(*list);
    if (symbols.size() > market::kMaxBatchSymbols)
        return reply_failure(invalid_input("Too many symbols"));
    // Shared and const, so the cache and the reply can use the same string without copying it.
    auto body = std::make_shared<const std::string>(
        "{\"quotes\":" + market::quotes_json_text(source.quotes(symbols)) + "}");
    cache.store(*list, version, body);
    return reply_json_text(200, std::move(body));
}

Response get_quote(market::MarketSource& source, const Request& req) {
    const auto symbol = path_symbol(req);
    if (!symbol)
        return reply_failure(symbol.error());
    const auto quote = source.quote(symbol.value());
    // An empty result means the source does not know the symbol, which differs from an upstream
    // that cannot answer: that arrives as an exception.
    if (!quote)
        return unknown_symbol(symbol.value());
    return reply_json_text(200, "{\"quote\":" + market::quote_json_text(*quote) + "}");
}

Response get_chart(market::MarketSource& source, const Request& req) {
    const auto symbol = path_symbol(req);
    if (!symbol)
        return reply_failure(symbol.error());
    // A missing range means "1mo"; one that is present but not recognised is an error, not a
    // fallback to the default.
    const auto range = market::parse_chart_range(req.query_or("range", "1mo"));
    if (!range)
        return reply_failure(invalid_input("Invalid range"));
    const auto points = source.chart(symbol.value(), *range);
    if (!points)
        return unknown_symbol(symbol.value());
    return reply_market_json(nlohmann::json{{"points", *points}});
}

// Every listed symbol's day in one answer, so that a list costs one request per refresh.
Response get_spark(market::MarketSource& source, const Request& req) {
    const auto* list = req.query_value("symbols");
    if (!list)
        return reply_failure(invalid_input("Missing symbols"));
    // The previous close is the line a day is drawn against; other ranges have none.
    if (market::parse_chart_range(req.query_or("range", "1d")) != market::ChartRange::day1)
        return reply_failure(invalid_input("Invalid range"));
    const auto symbols = market::symbols_in_list(*list);
    if (symbols.size() > market::kMaxSparkSymbols)
        return reply_failure(invalid_input("Too many symbols"));
    const auto sparks = market::day_sparks(source, symbols, market::kMaxSparkPoints);
    return reply_market_json(nlohmann::json{{"spark", market::sparks_json(sparks)}});
}

Response get_summary(market::MarketSource& source, const Request& req) {
    const auto symbol = path_symbol(req);
    if (!symbol)
        return reply_failure(symbol.error());
    const auto summary = source.summary(symbol.value());
    if (!summary)
        return unknown_symbol(symbol.value());
    return reply_market_json(nlohmann::json{{"summary", *summary}});
}

Response get_search(market::MarketSource& source, const Request& req) {
    const auto text = req.query_or("q", "");
    // An overlong search text is answered with 200 and no results instead of an error, and the
    // source is not asked.
    if (text.size() > market::kMaxSearchLength)
        return reply_market_json(nlohmann::json{{"results", nlohmann::json::array()}});
    return reply_market_json(nlohmann::json{{"results", source.search(text)}});
}

Response get_movers(market::MarketSource& source, const Request& req) {
    const auto type = market::parse_mover_type(req.query_or("type", "day_gainers"));
    if (!type)
        return reply_failure(invalid_input("Invalid movers type"));
    // The default passes through the same parser as a client's value, so it has to lie within the
    // bounds too.
    const auto count = parse_bounded_int(req.query_or("count", "10"), 1, market::kMaxMoverCount);
    if (!count)
        return reply_failure(invalid_input("Invalid count"));
    return reply_market_json(nlohmann::json{{"items", source.movers(*type, *count)}});
}

Response get_news(market::MarketSource& source, const Request& req) {
    const auto query = req.query_or("q", market::kDefaultNewsQuery);
    // size counts bytes, so a query with non-ASCII letters reaches the limit with fewer
    // characters.
    if (query.size() > market::kMaxNewsQueryLength)
        return reply_failure(invalid_input("Query too long"));
    const auto limit = parse_bounded_int(req.query_or("limit", "20"), 1, market::kMaxNewsLimit);
    if (!limit)
        return reply_failure(invalid_input("Invalid limit"));
    return reply_market_json(nlohmann::json{{"items", source.news(query, *limit)}});
}

Response get_article(market::MarketSource& source, const Request& req) {
    const auto article = source.article(req.path_param(0));
    if (!article)
        return reply_failure(not_found("Article not found"));
    // The article itself is the whole body, without a wrapping member like "items" or "summary".
    return reply_market_json(*article);
}

Response get_status(market::MarketSource& source, const Request&) {
    const auto status = source.status();
    nlohmann::json body{{"market", status.market},
                        {"state", status.backing_off ? "backing-off" : "ok"}};
    // The reason is present only while backing off; with state "ok" the member is left out, not
    // sent as null.
    if (status.backing_off)
        body["reason"] = status.reason;
    return reply_market_json(body);
}

// A market whose upstream cannot answer makes the request fail with its reason.
template <typename Handler> Response answer_or_unavailable(Handler&& handler) {
    try {
        // The handler returns a complete Response or throws, so nothing half built is left behind.
        // Exceptions of other types pass through to the caller.
        return handler();
    } catch (const market::MarketUnavailable& unavailable) {
        return reply_failure(Error{ErrorCode::upstream_unavailable, unavailable.what()});
    }
}

} // namespace

void register_market_routes(Router& server, market::MarketSource& source) {
    // Turns a handler taking source and request into one taking the request alone. The handler is
    // copied into the returned lambda, but the source is held by reference and must outlive the
    // routes.
    auto route = [&source](auto handler) {
        return [&source, handler](const Request& req) {
            return answer_or_unavailable([&] { return handler(source, req); });
        };
    };
    // Patterns are tried in the order they are registered: batch before {symbol}.
    auto cache = std::make_shared<market::BatchCache>();
    // The lambda holds a share of the cache, which keeps it alive after this function returns;
    // copies of the lambda all use the same cache.
    server.get("/api/quote/batch", route([cache](market::MarketSource& market, const Request& req) {
                   return get_batch(market, *cache, req);
               }));
    server.get("/api/quote/{symbol}/chart", route(get_chart));
    server.get("/api/quote/{symbol}/summary", route(get_summary));
    server.get("/api/quote/{symbol}", route(get_quote));
    server.get("/api/spark", route(get_spark));
    server.get("/api/search", route(get_search));
    server.get("/api/movers", route(get_movers));
    server.get("/api/news", route(get_news));
    server.get("/api/news/article/{uuid}", route(get_article));
    server.get("/api/status", route(get_status));
}

} // namespace orvane::service
