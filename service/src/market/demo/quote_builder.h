#pragma once
// Quotes and movers of the demo market, read off the price model at one moment.
#include "market/demo/instrument.h"
#include "market/demo/price_model.h"
#include "market/market_types.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvane::service::market {

Quote build_quote(const PriceModel& model, const Instrument& instrument, std::int64_t t,
                  std::string_view requested_symbol);

// The companies of the table ranked by the day's change or by volume.
std::vector<Mover> build_movers(const PriceModel& model, const InstrumentTable& table,
                                MoverType type, int count, std::int64_t t);

} // namespace orvane::service::market
