/*
 * Derives the quote and chart of an inverted currency pair by taking reciprocals of the base
 * pair's prices. Names, currency and exchange come from the inverse instrument, while symbol, time
 * and market state are copied from the base quote.
 */
#include "market/demo/inverse_pair.h"

#include "market/demo/price_rounding.h"

namespace orvane::service::market {
namespace {

double reciprocal(const Instrument& inverse, double price) {
    // A price of 0 or less yields 0 instead of a division by zero.
    return price > 0 ? round_price(inverse, 1 / price) : 0;
}

} // namespace

Quote inverse_quote(const Quote& base, const Instrument& inverse) {
    Quote q;
    // The base quote must already carry the requested symbol; the inverse instrument's own is not
    // used.
    q.symbol = base.symbol;
    q.short_name = inverse.short_name;
    q.long_name = inverse.long_name;
    q.currency = inverse.currency;
    q.exchange = inverse.exchange;
    q.quote_type = inverse.quote_type;
    q.market_state = base.market_state;
    q.regular_market_time = base.regular_market_time;
    q.regular_market_price = reciprocal(inverse, base.regular_market_price);
    q.regular_market_previous_close = reciprocal(inverse, base.regular_market_previous_close);
    // The change is worked out anew from the inverted prices, as it does not mirror the base's:
    // 1.00 to 1.25 is +25%, but 1.00 to 0.80 is -20%.
    const double price = q.regular_market_price;
    const double previous = q.regular_market_previous_close;
    q.regular_market_change = round_to(price - previous, price_scale(inverse, price));
    q.regular_market_change_percent =
        previous > 0 ? round_to((price - previous) / previous * 100, 10000) : 0;
    q.regular_market_open = reciprocal(inverse, base.regular_market_open);
    // The highest price of the one pair is the lowest of the other.
    q.regular_market_day_high = reciprocal(inverse, base.regular_market_day_low);
    q.regular_market_day_low = reciprocal(inverse, base.regular_market_day_high);
    q.fifty_two_week_high = reciprocal(inverse, base.fifty_two_week_low);
    q.fifty_two_week_low = reciprocal(inverse, base.fifty_two_week_high);
    return q;
}

std::vector<ChartPoint> inverse_chart(std::vector<ChartPoint> base, const Instrument& inverse) {
    for (auto& point : base) {
        point.c = reciprocal(inverse, point.c);
        point.v.reset();
    }
    return base;
}

} // namespace orvane::service::market
