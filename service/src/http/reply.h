#pragma once
// Every answer of the service is JSON; every error is {"error": "<text>"}.
#include "http/response.h"

#include <nlohmann/json.hpp>

#include <string>

namespace orvane::service {

// text is JSON already (rendered by the market's fast writers or a cache).
Response reply_json_text(int status, std::string text);
Response reply_json_text(int status, Response::SharedText text);
Response reply_json(int status, const nlohmann::json& body);
Response reply_error(int status, const std::string& text);

} // namespace orvane::service
