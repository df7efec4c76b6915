#pragma once
// Market data as JSON text: every number in the shortest form that reads back as the same
// double (7 rather than 7.0, 0.1 rather than 0.1000000000000000055...), never a rounding
// artefact of the writer. Text that came from outside may hold invalid UTF-8; it is replaced.
#include <nlohmann/json.hpp>

#include <string>

namespace orvane::service::market {

// null for NaN and the infinities, which JSON cannot carry.
void append_json_number(std::string& out, double value);
std::string json_text(const nlohmann::json& value);

// A percent as a fraction, shifted in decimal: 0.41 becomes the double nearest to 0.0041,
// where dividing by 100 in binary gives 0.0040999999999999995.
double percent_to_fraction(double percent);

} // namespace orvane::service::market
