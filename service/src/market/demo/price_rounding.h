#pragma once
// Rounding of the figures the demo market hands out.
#include "market/demo/instrument.h"

#include <cmath>

namespace orvane::service::market {

// Rounds to 1/scale, e.g. round_to(x, 100) keeps two decimals.
inline double round_to(double value, double scale) {
    return std::round(value * scale) / scale;
}

// Prices keep the decimals a quote screen shows: four for currency pairs (six for a pair worth
// less than a tenth, such as JPYUSD=X), three for yields, more for cheap contracts and coins,
// two otherwise.
inline double price_scale(const Instrument& instrument, double price) {
    if (instrument.quote_type == "CURRENCY")
        return price < 0.1 ? 1e6 : 1e4;
    if (instrument.is_yield())
        return 1e3;
    if (price < 1)
        return 1e6;
    if (price < 10)
        return 1e4;
    return 1e2;
}

inline double round_price(const Instrument& instrument, double price) {
    return round_to(price, price_scale(instrument, price));
}

} // namespace orvane::service::market
