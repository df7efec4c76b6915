#include "market/market_json.h"

namespace orvane::service::market {
namespace {

void put_optional(nlohmann::json& out, const char* name, const std::optional<double>& value) {
    if (value) out[name] = *value;
}

void put_text(nlohmann::json& out, const char* name, const std::string& value) {
    if (!value.empty()) out[name] = value;
}

} // namespace

void to_json(nlohmann::json& out, const Quote& quote) {
    out = nlohmann::json::object();
    out["symbol"] = quote.symbol;
    put_text(out, "shortName", quote.short_name);
    put_text(out, "longName", quote.long_name);
    out["regularMarketPrice"] = quote.regular_market_price;
    out["regularMarketChange"] = quote.regular_market_change;
    out["regularMarketChangePercent"] = quote.regular_market_change_percent;
    put_text(out, "currency", quote.currency);
    put_text(out, "exchange", quote.exchange);
    put_text(out, "quoteType", quote.quote_type);
    put_text(out, "marketState", quote.market_state);
    out["regularMarketTime"] = quote.regular_market_time;
    out["regularMarketOpen"] = quote.regular_market_open;
    out["regularMarketPreviousClose"] = quote.regular_market_previous_close;
    out["regularMarketDayLow"] = quote.regular_market_day_low;
    out["regularMarketDayHigh"] = quote.regular_market_day_high;
    out["fiftyTwoWeekLow"] = quote.fifty_two_week_low;
    out["fiftyTwoWeekHigh"] = quote.fifty_two_week_high;
    put_optional(out, "regularMarketVolume", quote.regular_market_volume);
    put_optional(out, "averageDailyVolume3Month", quote.average_daily_volume_3month);
    put_optional(out, "marketCap", quote.market_cap);
    put_optional(out, "trailingPE", quote.trailing_pe);
    put_optional(out, "forwardPE", quote.forward_pe);
    put_optional(out, "dividendYield", quote.dividend_yield);
}

void to_json(nlohmann::json& out, const ChartPoint& point) {
    out = nlohmann::json{{"t", point.t}, {"c", point.c}};
}

void to_json(nlohmann::json& out, const SearchResult& result) {
    out = nlohmann::json{{"symbol", result.symbol},
                         {"shortname", result.shortname},
                         {"longname", result.longname},
                         {"quoteType", result.quote_type},
                         {"exchange", result.exchange}};
}

void to_json(nlohmann::json& out, const Mover& mover) {
    out = nlohmann::json{{"symbol", mover.symbol},
                         {"shortName", mover.short_name},
                         {"regularMarketPrice", mover.regular_market_price},
                         {"regularMarketChangePercent", mover.regular_market_change_percent},
                         {"regularMarketVolume", mover.regular_market_volume}};
}

void to_json(nlohmann::json& out, const NewsItem& item) {
    out = nlohmann::json{{"uuid", item.uuid},
                         {"title", item.title},
                         {"publisher", item.publisher},
                         {"providerPublishTime", item.provider_publish_time},
                         {"link", item.link},
                         {"relatedTickers", item.related_tickers}};
}

void to_json(nlohmann::json& out, const ArticleContent& content) {
    if (content.ok) {
        out = nlohmann::json{
            {"ok", true}, {"contentHtml", content.content_html}, {"length", content.length}};
    } else {
        out = nlohmann::json{{"ok", false}, {"reason", content.reason}};
    }
}

void to_json(nlohmann::json& out, const ArticleResponse& response) {
    out = nlohmann::json{{"item", response.item}, {"article", response.article}};
}

} // namespace orvane::service::market
