#pragma once
// Currency pairs quoted as the reciprocal of another pair (USDEUR=X of EURUSD=X): their
// quotes and charts come from the other pair's, so that the two always agree.
#include "market/demo/instrument.h"
#include "market/market_types.h"

#include <vector>

namespace orvane::service::market {

// The quote of `inverse` from the quote of the pair it inverts; the symbol stays as asked.
Quote inverse_quote(const Quote& base, const Instrument& inverse);
std::vector<ChartPoint> inverse_chart(std::vector<ChartPoint> base, const Instrument& inverse);

} // namespace orvane::service::market
