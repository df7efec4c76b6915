#pragma once
// Price charts of the demo market: 1d every 5 minutes, 5d every 15 minutes, 1mo hourly,
// 6mo and 1y daily, 5y weekly and max monthly back to the listing. Each ends at the price of
// the moment, so that the chart agrees with the quote.
#include "market/demo/instrument.h"
#include "market/demo/price_model.h"
#include "market/market_types.h"

#include <cstdint>
#include <vector>

namespace orvane::service::market {

std::vector<ChartPoint> build_chart(const PriceModel& model, const Instrument& instrument,
                                    ChartRange range, std::int64_t t);

} // namespace orvane::service::market
