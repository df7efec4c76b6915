/*
 * Decides from the headers and body alone whether a request may go on to routing. The guard checks
 * the Origin first and the media type second, so a request failing both gets the 403. The two free
 * functions judge header and origin texts without any state.
 */
#include "http/request_guard.h"

#include "http/reply.h"

#include <algorithm>
#include <cctype>

namespace orvane::service {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

RequestGuard::RequestGuard(std::vector<std::string> allowed_origins)
    : m_allowed_origins(std::move(allowed_origins)) {}

bool RequestGuard::is_allowed_origin(std::string_view origin) const {
    return names_equal(origin, kShellOrigin) ||
           std::any_of(m_allowed_origins.begin(), m_allowed_origins.end(),
                       [&](const std::string& allowed) { return names_equal(origin, allowed); });
}

std::optional<Response> RequestGuard::refusal(const Request& req) const {
    // The walk covers the whole list, so a second Origin header is checked too. A request without
    // an Origin passes this step.
    for (const auto& [name, value] : req.headers) {
        if (names_equal(name, "Origin") && !is_allowed_origin(trim(value)))
            return reply_error(403, "Cross-origin requests are not accepted");
    }
    if (!req.body.empty() && !is_json_media_type(req.headers.value("Content-Type")))
        return reply_error(415, "Expected a JSON body");
    return std::nullopt;
}

bool is_json_media_type(std::string_view content_type) {
    // "application/json; charset=utf-8" is cut at the ';' and trimmed before comparing; without a
    // ';' the substr takes the whole value.
    return names_equal(trim(content_type.substr(0, content_type.find(';'))), "application/json");
}

bool is_origin_text(std::string_view text) {
    const auto separator = text.find("://");
    // Refusing an empty scheme here is what makes scheme.front() below valid.
    if (separator == std::string_view::npos || separator == 0)
        return false;
    const auto scheme = text.substr(0, separator);
    const auto authority = text.substr(separator + 3);
    const bool scheme_ok =
        std::isalpha(static_cast<unsigned char>(scheme.front())) &&
        std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
    return scheme_ok && !authority.empty() &&
           authority.find_first_of("/?#@ \t") == std::string_view::npos;
}

} // namespace orvane::service
