#pragma once
// Reading upstream JSON without trusting it: bodies nested beyond a depth are refused before
// parsing, and every member is read by a function that yields nothing for a wrong type.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::service::market {

inline constexpr int kMaxUpstreamJsonDepth = 64;

// The parsed body, or nullopt for anything that is not JSON within the depth.
std::optional<nlohmann::json> parse_upstream_json(std::string_view body,
                                                  int max_depth = kMaxUpstreamJsonDepth);

// The member when it is an object (or array); nullptr otherwise, also when `value` is no object.
const nlohmann::json* object_member(const nlohmann::json& value, std::string_view name);
const nlohmann::json* array_member(const nlohmann::json& value, std::string_view name);
// A finite number, given plainly or as {"raw": number}.
std::optional<double> number_member(const nlohmann::json& value, std::string_view name);
// A string member; empty for anything else.
std::string text_member(const nlohmann::json& value, std::string_view name);
// Seconds since 1970 from a count of seconds or, when it is that large, of milliseconds.
std::optional<std::int64_t> seconds_member(const nlohmann::json& value, std::string_view name);

} // namespace orvane::service::market
