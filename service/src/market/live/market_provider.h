#pragma once
// One upstream market-data provider: each call is one (or, where the provider needs it, a
// few) upstream requests, converted to the service's records and units. No caching here.
// Every failure throws UpstreamFailure; an unknown symbol is nullopt (or left out of a list).
#include "market/market_types.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service::market {

class MarketProvider {
  public:
    virtual ~MarketProvider() = default;

    // The most symbols one quote request may carry.
    virtual std::size_t max_quote_batch() const = 0;
    // Symbols in the provider's own (upper-case) spelling; unknown ones are left out.
    virtual std::vector<Quote> quotes(std::span<const std::string> symbols) = 0;
    virtual std::optional<std::vector<ChartPoint>> chart(std::string_view symbol,
                                                         ChartRange range) = 0;
    virtual std::optional<nlohmann::json> summary(std::string_view symbol) = 0;
    virtual std::vector<SearchResult> search(std::string_view text) = 0;
    virtual std::vector<Mover> movers(MoverType type, int count) = 0;
    virtual std::vector<NewsItem> news(std::string_view query, int limit) = 0;
    // Why calls that need the provider's session fail at once at now_ms; nullopt when they
    // do not.
    virtual std::optional<std::string> session_paused(std::int64_t now_ms) const = 0;
};

} // namespace orvane::service::market
