#include "http/reply.h"

namespace orvane::service {

namespace {
constexpr const char* kJson = "application/json";
} // namespace

Response reply_json_text(int status, std::string text) {
    return Response(status, std::move(text), kJson);
}

Response reply_json_text(int status, Response::SharedText text) {
    return Response(status, std::move(text), kJson);
}

Response reply_json(int status, const nlohmann::json& body) {
    // Text that came from outside may hold invalid UTF-8; it is replaced, never thrown on.
    return reply_json_text(status,
                           body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Response reply_error(int status, const std::string& text) {
    return reply_json(status, nlohmann::json{{"error", text}});
}

} // namespace orvane::service
