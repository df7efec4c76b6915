#include "http/wire_request.h"

#include "http/http_limits.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace orvane::service {

namespace http = boost::beast::http;

namespace {
// 2^64 has 20 digits; 19 always fit, and no body limit comes near them.
constexpr std::size_t kMaxLengthDigits = 19;
} // namespace

bool is_strict_content_length(const WireRequest& head) {
    const auto [first, last] = head.equal_range(http::field::content_length);
    if (first == last)
        return true;
    if (std::next(first) != last)
        return false;
    const auto value = first->value();
    return !value.empty() && value.size() <= kMaxLengthDigits &&
           std::all_of(value.begin(), value.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::optional<int> refusal_for_head(const WireRequest& head) {
    if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) >
        kMaxRequestHeaderFields)
        return 431;
    if (head.target().size() > kMaxRequestTargetBytes)
        return 414;
    // A body without a declared length cannot be held to the limit before it is read.
    if (head.find(http::field::transfer_encoding) != head.end())
        return 411;
    if (!is_strict_content_length(head))
        return 400;
    const auto length = head.find(http::field::content_length);
    if (length != head.end() && (length->value().size() > 6 ||
                                 std::stoul(std::string(length->value())) > kMaxRequestBodyBytes))
        return 413;
    return std::nullopt;
}

httplib::Request to_handler_request(WireRequest&& wire, const std::string& remote_addr,
                                    int remote_port) {
    httplib::Request req;
    req.method = std::string(wire.method_string());
    req.target = std::string(wire.target());
    req.version = wire.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
    const auto question = req.target.find('?');
    req.path = httplib::detail::decode_url(req.target.substr(0, question), false);
    if (question != std::string::npos)
        httplib::detail::parse_query_text(req.target.substr(question + 1), req.params);
    for (const auto& field : wire)
        req.headers.emplace(std::string(field.name_string()), std::string(field.value()));
    req.body = std::move(wire.body());
    req.remote_addr = remote_addr;
    req.remote_port = remote_port;
    return req;
}

} // namespace orvane::service
