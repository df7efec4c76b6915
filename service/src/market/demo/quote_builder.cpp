/*
 * Turns one price snapshot into a quote, and the quotes of the table's US companies into a ranked
 * list of movers. Both read the model at a time the caller gives, so a mover's figures equal those
 * of a quote built for the same instrument and moment. Prices are rounded first, and the change,
 * ratios and market cap are then computed from the rounded values, so they agree with the prices
 * displayed beside them.
 */
#include "market/demo/quote_builder.h"

#include "market/demo/price_rounding.h"

#include <algorithm>
#include <cmath>

namespace orvane::service::market {
namespace {

// A zero or negative denominator yields no ratio at all, so a company with a loss per share has no
// price-earnings figure. With a price of 150 and earnings of 6.4 the result is 23.44.
std::optional<double> positive_ratio(double numerator, double denominator) {
    if (denominator <= 0)
        return std::nullopt;
    return round_to(numerator / denominator, 100);
}

} // namespace

Quote build_quote(const PriceModel& model, const Instrument& instrument, std::int64_t t,
                  std::string_view requested_symbol) {
    const PriceSnapshot snap = model.at(instrument, t);
    const SessionContext& ctx = *snap.context;

    Quote q;
    q.symbol = std::string(requested_symbol);
    q.short_name = instrument.short_name;
    q.long_name = instrument.long_name;
    q.currency = instrument.currency;
    q.exchange = instrument.exchange;
    q.quote_type = instrument.quote_type;
    q.market_state = market_state(instrument.hours, t);
    q.regular_market_time = snap.time;

    // The number of decimals follows the size of each price, so the two can differ: 10.02 keeps
    // two decimals while a previous close of 9.9871 keeps four.
    const double price = round_price(instrument, snap.price);
    const double previous = round_price(instrument, ctx.previous_close);
    q.regular_market_price = price;
    q.regular_market_previous_close = previous;
    // Rounding again removes binary noise from the subtraction and fits the change to the scale of
    // the current price: 10.02 - 9.9871 becomes 0.03. The percentage below uses the unrounded
    // difference and gives 0.3294.
    q.regular_market_change = round_to(price - previous, price_scale(instrument, price));
    q.regular_market_change_percent = round_to((price - previous) / previous * 100, 10000);
    q.regular_market_open = round_price(instrument, ctx.path->price.front());
    q.regular_market_day_high = round_price(instrument, snap.high);
    q.regular_market_day_low = round_price(instrument, snap.low);
    // The context covers only closes before this session, so today's extremes are folded in;
    // otherwise a price at a new high would lie outside its own yearly range.
    q.fifty_two_week_high =
        std::max(round_price(instrument, ctx.year_high), q.regular_market_day_high);
    q.fifty_two_week_low =
        std::min(round_price(instrument, ctx.year_low), q.regular_market_day_low);

    // Instruments without an average volume get no volume figures, which differs from a volume of
    // zero.
    if (instrument.average_volume > 0) {
        q.regular_market_volume = snap.volume;
        q.average_daily_volume_3month = ctx.average_volume_3month;
    }
    if (instrument.is_company()) {
        q.market_cap = std::round(price * instrument.shares_outstanding);
        q.trailing_pe = positive_ratio(price, instrument.trailing_eps);
        q.forward_pe = positive_ratio(price, instrument.forward_eps);
    }
    if (instrument.dividend_rate > 0)
        q.dividend_yield = round_to(instrument.dividend_rate / price, 10000);
    return q;
}

std::vector<Mover> build_movers(const PriceModel& model, const InstrumentTable& table,
                                MoverType type, int count, std::int64_t t) {
    std::vector<Mover> movers;
    for (const auto& instrument : table.all()) {
        // The movers are the US market's, priced in dollars; listings abroad are not among them.
        if (!instrument.is_company() || instrument.hours != Hours::us_equity)
            continue;
        const Quote q = build_quote(model, instrument, t, instrument.symbol);
        movers.push_back({q.symbol, q.short_name, q.regular_market_price,
                          q.regular_market_change_percent, q.regular_market_volume.value_or(0)});
    }
    // The comparisons are strict, as the sort requires: two equal movers must not each come before
    // the other.
    auto by_type = [type](const Mover& a, const Mover& b) {
        switch (type) {
        case MoverType::day_gainers:
            return a.regular_market_change_percent > b.regular_market_change_percent;
        case MoverType::day_losers:
            return a.regular_market_change_percent < b.regular_market_change_percent;
        case MoverType::most_actives:
            return a.regular_market_volume > b.regular_market_volume;
        }
        return false;
    };
    // Stable, so companies with equal figures keep the order of the table and the list does not
    // vary between calls.
    std::stable_sort(movers.begin(), movers.end(), by_type);
    // Gainers only list rising shares and losers only falling ones, as a screener would.
    std::erase_if(movers, [type](const Mover& m) {
        return (type == MoverType::day_gainers && m.regular_market_change_percent <= 0) ||
               (type == MoverType::day_losers && m.regular_market_change_percent >= 0);
    });
    if (movers.size() > static_cast<std::size_t>(count))
        movers.resize(static_cast<std::size_t>(count));
    return movers;
}

} // namespace orvane::service::market
