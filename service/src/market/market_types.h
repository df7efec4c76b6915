#pragma once
// The records that a market source yields. Optional members are left out of the JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service::market {

struct Quote {
    std::string symbol; // exactly as the caller asked for it
    std::string short_name;
    std::string long_name;
    double regular_market_price = 0;
    double regular_market_change = 0;
    double regular_market_change_percent = 0; // percent: 1.5 means +1.5 %
    std::string currency;
    std::string exchange;
    std::string quote_type;
    std::string market_state; // PRE, REGULAR, POST or CLOSED
    std::int64_t regular_market_time = 0;
    double regular_market_open = 0;
    double regular_market_previous_close = 0;
    double regular_market_day_low = 0;
    double regular_market_day_high = 0;
    double fifty_two_week_low = 0;
    double fifty_two_week_high = 0;
    std::optional<double> regular_market_volume;
    std::optional<double> average_daily_volume_3month;
    std::optional<double> market_cap;
    std::optional<double> trailing_pe;
    std::optional<double> forward_pe;
    std::optional<double> dividend_yield; // fraction: 0.0123 means 1.23 %
};

struct ChartPoint {
    std::int64_t t = 0; // seconds since 1970-01-01 UTC
    double c = 0;
    std::optional<double> v; // volume traded in the sample, where the source has one
};

enum class ChartRange { day1, day5, month1, month6, year1, year5, max };

struct SearchResult {
    std::string symbol;
    std::string shortname;
    std::string longname;
    std::string quote_type;
    std::string exchange;
};

enum class MoverType { day_gainers, day_losers, most_actives };

struct Mover {
    std::string symbol;
    std::string short_name;
    double regular_market_price = 0;
    double regular_market_change_percent = 0; // percent
    double regular_market_volume = 0;
};

struct NewsItem {
    std::string uuid;
    std::string title;
    std::string publisher;
    std::int64_t provider_publish_time = 0; // seconds since 1970-01-01 UTC
    std::string link;
    std::vector<std::string> related_tickers;
};

struct ArticleContent {
    bool ok = false;
    std::string content_html; // only safe markup, every inserted text escaped
    std::int64_t length = 0;  // characters of the article's text
    std::string reason;       // when !ok: "fetch" or "no_content"
};

struct ArticleResponse {
    NewsItem item;
    ArticleContent article;
};

// Parsers for the wire names of the enumerations; nullopt for anything else.
std::optional<ChartRange> parse_chart_range(std::string_view text);
std::optional<MoverType> parse_mover_type(std::string_view text);

} // namespace orvane::service::market
