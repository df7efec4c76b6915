#pragma once
// Checks the head of a request that Beast has parsed, and turns the whole request into the
// httplib::Request that the handlers read.
#include <httplib.h>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <optional>
#include <string>

namespace orvane::service {

using WireRequest = boost::beast::http::request<boost::beast::http::string_body>;

// The status that refuses this head before its body is read (411, 413, 414, 431, 400), or
// nothing when the request may be read on.
std::optional<int> refusal_for_head(const WireRequest& head);

// True when the Content-Length fields, if any, are one field of plain decimal digits.
bool is_strict_content_length(const WireRequest& head);

// The request as the handlers see it: path percent-decoded, query parameters parsed.
httplib::Request to_handler_request(WireRequest&& wire, const std::string& remote_addr,
                                    int remote_port);

} // namespace orvane::service
