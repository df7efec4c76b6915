/*
 * Reads JSON request bodies in two steps: parse_json_object makes sure the body is an object, then
 * the member readers fetch single values by name. Each failure comes back as a Result with a text
 * for the client, and the member readers name the member in it.
 */
#include "http/request_body.h"

namespace orvane::service {

Result<nlohmann::json> parse_json_object(const Request& req) {
    auto body = nlohmann::json::parse(req.body, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a failed parse, an empty body included, returns a discarded value, so
    // this test must come first to give the right text.
    if (body.is_discarded())
        return invalid_input("request body is not valid JSON");
    if (!body.is_object())
        return invalid_input("request body must be a JSON object");
    return body;
}

Result<std::string> required_string(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    if (found == body.end() || found->is_null())
        return invalid_input(std::string(name) + " is required");
    if (!found->is_string())
        return invalid_input(std::string(name) + " must be a string");
    return found->get<std::string>();
}

Result<std::optional<std::string>> optional_string(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    // An empty optional is a success here; an empty string counts as present.
    if (found == body.end() || found->is_null())
        return std::optional<std::string>{};
    if (!found->is_string())
        return invalid_input(std::string(name) + " must be a string");
    return std::optional<std::string>(found->get<std::string>());
}

Result<double> required_number(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    if (found == body.end() || found->is_null())
        return invalid_input(std::string(name) + " is required");
    // Integers pass as well: 3 is returned as 3.0.
    if (!found->is_number())
        return invalid_input(std::string(name) + " must be a number");
    return found->get<double>();
}

} // namespace orvane::service
