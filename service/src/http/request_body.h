#pragma once
// Reading the JSON object of a request body and its members, with the texts a client is
// shown when something is missing or of the wrong type.
#include "core/result.h"

#include "http/request.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orvane::service {

// The body parsed as a JSON object; a parse failure (invalid UTF-8 included) is a 400.
Result<nlohmann::json> parse_json_object(const Request& req);

Result<std::string> required_string(const nlohmann::json& body, const char* name);
// Absent or null is nothing.
Result<std::optional<std::string>> optional_string(const nlohmann::json& body, const char* name);
Result<double> required_number(const nlohmann::json& body, const char* name);

} // namespace orvane::service
