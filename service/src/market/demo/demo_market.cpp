// The offline demo market: the reference instruments, their simulated prices and the
// newswire written from them, read at the moment the clock gives.
#include "market/demo/calendar.h"
#include "market/demo/chart_builder.h"
#include "market/demo/inverse_pair.h"
#include "market/demo/news_desk.h"
#include "market/demo/price_model.h"
#include "market/demo/quote_builder.h"
#include "market/demo/summary_builder.h"
#include "market/demo/symbol_search.h"
#include "market/market_source.h"

#include <chrono>

namespace orvane::service::market {
namespace {

// Looks symbols up in the table and has the model, the builders and the news desk answer for the
// time the clock gives. Quotes and charts of an inverse pair are worked out from its base pair and
// then turned over.
class DemoMarket final : public MarketSource {
  public:
    // The table is kept by reference and must outlive this object.
    DemoMarket(const InstrumentTable& table, Clock clock)
        : m_table(table), m_clock(std::move(clock)), m_model(table.anchor_day()),
          m_news(table, m_model) {}

    std::optional<Quote> quote(std::string_view symbol) const override {
        const Instrument* instrument = m_table.find(symbol);
        if (!instrument)
            return std::nullopt;
        // The symbol is passed on as the caller wrote it, next to the instrument it was found
        // under.
        return quote_of(*instrument, m_clock(), symbol);
    }

    std::vector<Quote> quotes(std::span<const std::string> symbols) const override {
        const std::int64_t now = m_clock(); // one moment for the whole batch
        std::vector<Quote> out;
        out.reserve(symbols.size());
        // Unknown symbols are skipped, so the answer may be shorter than the request and must not
        // be matched to it by position. A symbol asked for twice is answered twice.
        for (const auto& symbol : symbols)
            if (const Instrument* instrument = m_table.find(symbol))
                out.push_back(quote_of(*instrument, now, symbol));
        return out;
    }

    // Prices move once a minute and every session opens and closes on a whole minute.
    std::int64_t quotes_version() const override { return floor_div(m_clock(), 60); }

    std::optional<std::vector<ChartPoint>> chart(std::string_view symbol,
                                                 ChartRange range) const override {
        const Instrument* instrument = m_table.find(symbol);
        if (!instrument)
            return std::nullopt;
        // The base pair's chart is built in full, rounding included, before it is inverted.
        if (const Instrument* base = inverted(*instrument))
            return inverse_chart(build_chart(m_model, *base, range, m_clock()), *instrument);
        return build_chart(m_model, *instrument, range, m_clock());
    }

    std::optional<nlohmann::json> summary(std::string_view symbol) const override {
        const Instrument* instrument = m_table.find(symbol);
        if (!instrument)
            return std::nullopt;
        return build_summary(m_model, *instrument, m_clock());
    }

    std::vector<SearchResult> search(std::string_view text) const override {
        return search_instruments(m_table, text);
    }

    std::vector<Mover> movers(MoverType type, int count) const override {
        return build_movers(m_model, m_table, type, count, m_clock());
    }

    std::vector<NewsItem> news(std::string_view query, int limit) const override {
        return m_news.headlines(query, limit, m_clock());
    }

    std::optional<ArticleResponse> article(std::string_view uuid) const override {
        // Takes the present time as news does, so both read the newswire as of the moment of the
        // call.
        return m_news.article(uuid, m_clock());
    }

    MarketStatus status() const override { return {"demo", false, {}}; }

  private:
    // The pair an inverse pair is the reciprocal of; nullptr for every other instrument.
    const Instrument* inverted(const Instrument& instrument) const {
        // A base pair that the table does not hold also gives nullptr, and the callers then price
        // the instrument as an ordinary one.
        return instrument.inverse_of.empty() ? nullptr : m_table.find(instrument.inverse_of);
    }

    // Takes the time from its caller instead of reading the clock, which lets quotes use one
    // moment for a whole batch. The base quote is built under the symbol asked for, then inverted
    // with the pair's own instrument.
    Quote quote_of(const Instrument& instrument, std::int64_t t, std::string_view symbol) const {
        if (const Instrument* base = inverted(instrument))
            return inverse_quote(build_quote(m_model, *base, t, symbol), instrument);
        return build_quote(m_model, instrument, t, symbol);
    }

    const InstrumentTable& m_table;
    Clock m_clock;
    // Must stay declared before m_news, which is constructed from it; members are initialised in
    // the order of their declaration.
    PriceModel m_model;
    NewsDesk m_news;
};

} // namespace

// Whole seconds since 1970-01-01 UTC, the same epoch as the day numbers of calendar.h, so that
// dividing by 86400 gives a day.
std::int64_t system_clock_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The clock is a parameter, so a caller can fix or steer the moment the market is read at;
// system_clock_seconds gives real time.
std::unique_ptr<MarketSource> make_demo_market(Clock clock) {
    return std::make_unique<DemoMarket>(reference_instruments(), std::move(clock));
}

} // namespace orvane::service::market
