#pragma once
// Checks the head of a request that Beast has parsed, and turns the whole request into the
// Request that the handlers read.
#include "http/http_limits.h"
#include "http/request.h"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace orvane::service {

using WireRequest = boost::beast::http::request<boost::beast::http::string_body>;

// The status that refuses this head before its body is read (400, 411, 413, 414, 417, 431),
// or nothing when the request may be read on; its route takes at most max_body_bytes.
std::optional<int> refusal_for_head(const WireRequest& head,
                                    std::size_t max_body_bytes = kMaxRequestBodyBytes);

// True when the Content-Length fields, if any, are one field of plain decimal digits.
bool is_strict_content_length(const WireRequest& head);

// True when raw head bytes hold a line folded onto the one before it (a line break followed
// by a space or tab): Beast joins such lines, so they can only be seen before it parses.
bool has_folded_line(std::string_view head_bytes);

// The request as the handlers see it: path percent-decoded, query parameters parsed.
Request to_request(WireRequest&& wire, std::string remote_addr);

} // namespace orvane::service
