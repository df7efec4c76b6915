#pragma once
// Every answer of the service is JSON; every error is {"error": "<text>"}.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace orvane::service {

inline void reply_json(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    // Text that came from outside may hold invalid UTF-8; it is replaced, never thrown on.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json");
}

inline void reply_error(httplib::Response& res, int status, const std::string& text) {
    reply_json(res, status, nlohmann::json{{"error", text}});
}

} // namespace orvane::service
