#pragma once
// The demo market's reference data (instruments.json beside this file), compiled into the
// binary at build time so that it runs anywhere. Prices are the walk's level on the anchor
// day; company figures are rounded, annual; prices of SHEL.L are in pence (GBp).
#include <string_view>

namespace orvane::service::market {

extern const std::string_view kInstrumentsJson;

} // namespace orvane::service::market
