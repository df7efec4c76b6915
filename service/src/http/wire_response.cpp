#include "http/wire_response.h"

#include <boost/beast/http/status.hpp>

#include <strings.h>

namespace orvane::service {

namespace {

bool is_framing_header(const std::string& name) {
    return strcasecmp(name.c_str(), "Content-Length") == 0 ||
           strcasecmp(name.c_str(), "Connection") == 0 ||
           strcasecmp(name.c_str(), "Transfer-Encoding") == 0 ||
           strcasecmp(name.c_str(), "Keep-Alive") == 0;
}

bool has_line_break(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::size_t body_length(const httplib::Response& res) {
    return res.content_provider_ ? res.content_length_ : res.body.size();
}

std::string response_head(const httplib::Response& res, bool close, bool http10) {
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
    head += "Content-Length: ";
    head += std::to_string(body_length(res));
    head += "\r\n";
    if (close)
        head += "Connection: close\r\n";
    else if (http10)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";
    return head;
}

} // namespace orvane::service
