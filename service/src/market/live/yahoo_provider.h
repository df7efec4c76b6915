#pragma once
// The first upstream provider: its public JSON endpoints for quotes, charts, summaries,
// search, the predefined screeners and news. Quotes and summaries need a session: a cookie
// from the consent host and a "crumb" fetched with it, both renewed when refused.
#include "market/live/market_provider.h"
#include "market/live/upstream_http.h"
#include "market/live/yahoo_session.h"

#include <cstdint>
#include <functional>

#include <memory>
#include <string>

namespace orvane::service::market {

struct YahooBases {
    std::string api = "https://query1.finance.yahoo.com";
    std::string cookie = "https://fc.yahoo.com";
};

// The chart interval asked for each range.
std::string_view yahoo_chart_interval(ChartRange range);

// http must outlive the provider.
std::unique_ptr<MarketProvider> make_yahoo_provider(const UpstreamHttp& http, YahooBases bases,
                                                    SessionSettings session,
                                                    std::function<std::int64_t()> clock_ms);

} // namespace orvane::service::market
