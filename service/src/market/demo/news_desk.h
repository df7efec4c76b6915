#pragma once
// The demo market's newswire. Every half hour one story is published about one instrument of
// the reference table, written from that instrument's own quote at the moment of publication;
// so the headlines, their articles and the prices agree, and a story never changes once out.
// An article's uuid names its slot, so any published story can be found again without storage.
#include "market/demo/instrument.h"
#include "market/demo/price_model.h"
#include "market/market_types.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane::service::market {

inline constexpr std::string_view kDemoPublisher = "Orvane Demo Wire";

class NewsDesk {
  public:
    NewsDesk(const InstrumentTable& table, const PriceModel& model)
        : m_table(table), m_model(model) {}

    // Newest first. The query is a symbol (its own stories), a market-wide phrase such as
    // "stock market" (every story), or a word of an instrument's name.
    std::vector<NewsItem> headlines(std::string_view query, int limit, std::int64_t now) const;
    std::optional<ArticleResponse> article(std::string_view uuid, std::int64_t now) const;

  private:
    const Instrument& subject(std::int64_t slot) const;
    std::int64_t publish_time(std::int64_t slot) const;
    NewsItem item(std::int64_t slot) const;
    ArticleContent content(std::int64_t slot) const;

    const InstrumentTable& m_table;
    const PriceModel& m_model;
};

} // namespace orvane::service::market
