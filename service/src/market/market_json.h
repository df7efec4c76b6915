#pragma once
// JSON forms of the market records, in the wire's camel-case names.
#include "market/market_types.h"

#include <nlohmann/json.hpp>

namespace orvane::service::market {

void to_json(nlohmann::json& out, const Quote& quote);
void to_json(nlohmann::json& out, const ChartPoint& point);
void to_json(nlohmann::json& out, const SearchResult& result);
void to_json(nlohmann::json& out, const Mover& mover);
void to_json(nlohmann::json& out, const NewsItem& item);
void to_json(nlohmann::json& out, const ArticleContent& content);
void to_json(nlohmann::json& out, const ArticleResponse& response);

} // namespace orvane::service::market
