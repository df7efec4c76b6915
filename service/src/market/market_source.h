#pragma once
// The market behind the service's read routes. The demo market simulates one offline; a
// real upstream provider can implement the same interface beside it. Implementations are
// called from many server threads at once, so every method must be safe to call concurrently.
#include "market/market_types.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service::market {

// Whether the source's data is live right now.
struct MarketStatus {
    std::string market;       // "demo" or "live"
    bool backing_off = false; // reads fail or serve older answers until the pause ends
    std::string reason;       // why, while backing off
};

class MarketSource {
  public:
    virtual ~MarketSource() = default;

    // nullopt when the symbol is unknown.
    virtual std::optional<Quote> quote(std::string_view symbol) const = 0;
    // Unknown symbols are left out; each quote keeps the symbol text it was asked for.
    virtual std::vector<Quote> quotes(std::span<const std::string> symbols) const = 0;
    // Every quote stays the same while this value does, so an answer built from quotes may be
    // reused until it changes.
    virtual std::int64_t quotes_version() const = 0;
    // Ascending in t, one point per time; nullopt when the symbol is unknown.
    virtual std::optional<std::vector<ChartPoint>> chart(std::string_view symbol,
                                                         ChartRange range) const = 0;
    // The five fundamentals modules as a JSON object; nullopt when the symbol is unknown.
    virtual std::optional<nlohmann::json> summary(std::string_view symbol) const = 0;
    virtual std::vector<SearchResult> search(std::string_view text) const = 0;
    virtual std::vector<Mover> movers(MoverType type, int count) const = 0;
    // Newest first.
    virtual std::vector<NewsItem> news(std::string_view query, int limit) const = 0;
    // nullopt when the uuid is unknown.
    virtual std::optional<ArticleResponse> article(std::string_view uuid) const = 0;
    virtual MarketStatus status() const = 0;
};

// Seconds since 1970-01-01 UTC; injectable so that tests can stand still in time.
using Clock = std::function<std::int64_t()>;
std::int64_t system_clock_seconds();

// The offline demo market: deterministic prices that depend only on symbol and time.
std::unique_ptr<MarketSource> make_demo_market(Clock clock = system_clock_seconds);

} // namespace orvane::service::market
