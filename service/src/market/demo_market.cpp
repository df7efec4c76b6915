// Interim: the demo market's interface entry point; the simulation follows in the next commits.
#include "market/market_source.h"

#include <chrono>

namespace orvane::service::market {
namespace {

// Each lookup answers as if nothing were known, with nullopt for single items and an empty list
// for the rest, and ignores its arguments. Callers therefore take their no-data path and get no
// exception from here.
class DemoMarket final : public MarketSource {
public:
    explicit DemoMarket(Clock clock) : m_clock(std::move(clock)) {}
    std::optional<Quote> quote(std::string_view) const override { return std::nullopt; }
    std::vector<Quote> quotes(std::span<const std::string>) const override { return {}; }
    std::optional<std::vector<ChartPoint>> chart(std::string_view, ChartRange) const override {
        return std::nullopt;
    }
    std::optional<nlohmann::json> summary(std::string_view) const override { return std::nullopt; }
    std::vector<SearchResult> search(std::string_view) const override { return {}; }
    std::vector<Mover> movers(MoverType, int) const override { return {}; }
    std::vector<NewsItem> news(std::string_view, int) const override { return {}; }
    std::optional<ArticleResponse> article(std::string_view) const override { return std::nullopt; }

private:
    Clock m_clock;
};

} // namespace

// Wall-clock time cut to whole seconds, so 1.999 s gives 1. It can step backwards when the system
// clock is adjusted.
std::int64_t system_clock_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The class is local to this source, so other code obtains it through this factory and owns the
// result.
std::unique_ptr<MarketSource> make_demo_market(Clock clock) {
    return std::make_unique<DemoMarket>(std::move(clock));
}

} // namespace orvane::service::market
