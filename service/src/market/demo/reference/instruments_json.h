#pragma once
// The demo market's reference data, compiled into the binary so that it runs anywhere.
#include <string_view>

namespace orvane::service::market {

extern const std::string_view kInstrumentsJson;

} // namespace orvane::service::market
