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

bool has_folded_line(std::string_view head_bytes) {
    for (auto at = head_bytes.find('\n'); at != std::string_view::npos;
         at = head_bytes.find('\n', at + 1)) {
        if (at + 1 < head_bytes.size() && (head_bytes[at + 1] == ' ' || head_bytes[at + 1] == '\t'))
            return true;
    }
    return false;
}

std::optional<int> refusal_for_head(const WireRequest& head, std::size_t max_body_bytes) {
    if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > kMaxRequestHeaderFields)
        return 431;
    if (head.target().size() > kMaxRequestTargetBytes)
        return 414;
    // HTTP/1.1 names its host in exactly one field; two could name different hosts to a proxy
    // and to the service. HTTP/1.0 had no Host, so there none is fine.
    const auto hosts = head.count(http::field::host);
    if (hosts > 1 || (hosts == 0 && head.version() >= 11))
        return 400;
    // The only expectation there is; another cannot be met.
    if (const auto expect = head.find(http::field::expect);
        expect != head.end() && !names_equal(expect->value(), "100-continue"))
        return 417;
    // A body without a declared length cannot be held to the limit before it is read.
    if (head.find(http::field::transfer_encoding) != head.end())
        return 411;
    if (!is_strict_content_length(head))
        return 400;
    const auto length = head.find(http::field::content_length);
    // A strict length has at most kMaxLengthDigits digits, so it fits.
    if (length != head.end() && std::stoull(std::string(length->value())) > max_body_bytes)
        return 413;
    return std::nullopt;
}

Request to_request(WireRequest&& wire, std::string remote_addr) {
    Request req;
    req.method = std::string(wire.method_string());
    req.target = std::string(wire.target());
    const auto question = req.target.find('?');
    req.path = percent_decode(std::string_view(req.target).substr(0, question), false);
    if (question != std::string::npos)
        req.query = parse_query(std::string_view(req.target).substr(question + 1));
    for (const auto& field : wire)
        req.headers.add(std::string(field.name_string()), std::string(field.value()));
    req.body = std::move(wire.body());
    req.remote_addr = std::move(remote_addr);
    return req;
}

} // namespace orvane::service
