#pragma once
// Every answer of the service is JSON; every error is {"error": "<text>"}.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace orvane::service {

inline void reply_json(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

inline void reply_error(httplib::Response& res, int status, const std::string& text) {
    reply_json(res, status, nlohmann::json{{"error", text}});
}

} // namespace orvane::service
