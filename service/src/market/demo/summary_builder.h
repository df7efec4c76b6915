#pragma once
// The fundamentals modules of one instrument: financialData, assetProfile, summaryDetail,
// defaultKeyStatistics and recommendationTrend. Figures that move with the price (market
// cap, ratios, yields) come from the price of the moment; the rest from the reference data.
#include "market/demo/instrument.h"
#include "market/demo/price_model.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace orvane::service::market {

nlohmann::json build_summary(const PriceModel& model, const Instrument& instrument, std::int64_t t);

} // namespace orvane::service::market
