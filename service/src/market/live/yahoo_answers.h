#pragma once
// The answers of the first provider's public JSON endpoints, converted to the service's
// records and units. Each function takes the parsed body; members of a wrong type count as
// absent, and an answer without its expected frame throws UpstreamFailure.
#include "market/market_types.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace orvane::service::market {

// An error the provider reports inside an answer (often a 200) in any of its envelopes:
// {"finance": {"result": null, "error": {"code": ..., "description": ...}}}, or the error of
// a quoteResponse, chart or quoteSummary frame. A frame's "Not Found" is no error here: it
// names an unknown symbol, which the readers below answer as such.
struct ReportedError {
    std::string text;             // the description, else the code
    bool session_refused = false; // "Unauthorized", "Invalid Crumb", "Invalid Cookie"
};
std::optional<ReportedError> yahoo_reported_error(const nlohmann::json& answer);

// /v7/finance/quote: {"quoteResponse": {"result": [...], "error": null}}. A result that
// holds nothing but its symbol (a delisted symbol's stub) is left out like an unknown one.
std::vector<Quote> yahoo_quotes(const nlohmann::json& answer);
// /v8/finance/chart/{symbol}: nullopt when the provider does not know the symbol. Points
// whose time is no plausible count of seconds are left out.
std::optional<std::vector<ChartPoint>> yahoo_chart(const nlohmann::json& answer);
// /v10/finance/quoteSummary/{symbol}: the five modules; nullopt for an unknown symbol.
std::optional<nlohmann::json> yahoo_summary(const nlohmann::json& answer);
// /v1/finance/search, its quotes and its news.
std::vector<SearchResult> yahoo_search_results(const nlohmann::json& answer);
std::vector<NewsItem> yahoo_news(const nlohmann::json& answer, int limit);
// /v1/finance/screener/predefined/saved.
std::vector<Mover> yahoo_movers(const nlohmann::json& answer, int count);

} // namespace orvane::service::market
