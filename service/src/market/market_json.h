#pragma once
// JSON forms of the market records, in the wire's camel-case names.
#include "market/market_types.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace orvane::service::market {

// Quotes are written straight to text: the batch of the dashboard is the service's hottest
// answer, and building a JSON tree for it first costs several times more.
std::string quote_json_text(const Quote& quote);
std::string quotes_json_text(const std::vector<Quote>& quotes);

void to_json(nlohmann::json& out, const ChartPoint& point);
void to_json(nlohmann::json& out, const SearchResult& result);
void to_json(nlohmann::json& out, const Mover& mover);
void to_json(nlohmann::json& out, const NewsItem& item);
void to_json(nlohmann::json& out, const ArticleContent& content);
void to_json(nlohmann::json& out, const ArticleResponse& response);

} // namespace orvane::service::market
