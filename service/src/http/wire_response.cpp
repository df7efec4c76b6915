/*
 * Writes an answer's head as text in wire order: status line, the handler's headers, then the
 * length and connection headers worked out here from the response and the two flags.
 */
#include "http/wire_response.h"

#include <boost/beast/http/status.hpp>

namespace orvane::service {

namespace {

// These headers are dropped from the handler's set because response_head decides them itself; a
// second copy could contradict the real body length or connection state.
bool is_framing_header(const std::string& name) {
    return names_equal(name, "Content-Length") || names_equal(name, "Connection") ||
           names_equal(name, "Transfer-Encoding") || names_equal(name, "Keep-Alive");
}

bool has_line_break(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::string response_head(const Response& res, bool close, bool http10) {
    namespace http = boost::beast::http;
    std::string head;
    head.reserve(256);
    head += "HTTP/1.1 ";
    head += std::to_string(res.status);
    head += ' ';
    head += std::string_view(http::obsolete_reason(http::int_to_status(res.status)));
    head += "\r\n";
    for (const auto& [name, value] : res.headers) {
        if (is_framing_header(name) || has_line_break(name) || has_line_break(value))
            continue;
        head += name;
        head += ": ";
        head += value;
        head += "\r\n";
    }
    // A 204 has no body by definition and must not announce one.
    if (res.status != 204) {
        head += "Content-Length: ";
        head += std::to_string(res.body_size());
        head += "\r\n";
    }
    // close wins over http10. An HTTP/1.1 connection that stays open needs no header, since
    // persistence is that version's default.
    if (close)
        head += "Connection: close\r\n";
    else if (http10)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";
    return head;
}

} // namespace orvane::service
