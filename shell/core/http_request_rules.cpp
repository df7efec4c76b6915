/*
 * Checks and rewrites what the interface asks to send: the method through normalize_method, the
 * headers through outgoing_headers. Bad tokens and values are errors, while well-formed but
 * forbidden headers are dropped silently. outgoing_headers compares the method exactly, so it
 * needs the upper-case form that normalize_method returns. header_name_equals is the shared
 * case-insensitive comparison, which the URL code also uses for text that is no header.
 */
#include "http_request_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace orvane {
namespace {

// Matched without regard to case; the "proxy-" and "sec-" prefixes are tested apart. The array
// size must follow the number of names: with too few, the remaining entries would be empty
// strings.
constexpr std::array<std::string_view, 19> kForbidden = {"accept-charset",
                                                         "accept-encoding",
                                                         "access-control-request-headers",
                                                         "access-control-request-method",
                                                         "connection",
                                                         "content-length",
                                                         "cookie",
                                                         "date",
                                                         "dnt",
                                                         "expect",
                                                         "host",
                                                         "origin",
                                                         "referer",
                                                         "set-cookie",
                                                         "te",
                                                         "trailer",
                                                         "transfer-encoding",
                                                         "upgrade",
                                                         "via"};

bool is_token_char(char c) {
    // The cast matters: std::isalnum is undefined for negative values other than EOF, and a plain
    // char can be negative.
    if (std::isalnum(static_cast<unsigned char>(c)))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), is_token_char);
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && header_name_equals(s.substr(0, prefix.size()), prefix);
}

// Blanks inside the value stay; a value of blanks alone becomes empty.
std::string_view trim_blanks(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}

bool has_header(const HeaderList& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return header_name_equals(h.first, name); });
}

} // namespace

bool header_name_equals(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

Result<std::string> normalize_method(std::string_view method) {
    if (!is_token(method))
        return make_error("invalid HTTP method: " + std::string(method));
    for (std::string_view known : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"})
        if (header_name_equals(method, known))
            return std::string(known);
    return std::string(method);
}

bool is_forbidden_request_header(std::string_view name) {
    if (starts_with_ci(name, "proxy-") || starts_with_ci(name, "sec-"))
        return true;
    return std::any_of(kForbidden.begin(), kForbidden.end(),
                       [&](std::string_view f) { return header_name_equals(name, f); });
}

Result<HeaderList> outgoing_headers(std::string_view method, const HeaderList& given, bool has_body,
                                    const RequestRules& rules) {
    HeaderList out;
    for (const auto& [name, value] : given) {
        if (!is_token(name))
            return make_error("invalid header name: " + name);
        // The length 3 is needed: without it the view would end at the leading NUL and the search
        // would find nothing.
        if (value.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
            return make_error("invalid value of header " + name);
        // Skipped only after the checks above, so a malformed forbidden header still fails the
        // whole call.
        if (is_forbidden_request_header(name))
            continue;
        out.emplace_back(name, std::string(trim_blanks(value)));
    }
    // The flags look at the filtered list. Origin, content-length and accept-encoding need no such
    // flag: the caller's own were dropped above, so the ones added below are the only ones.
    const bool has_range = has_header(out, "range");
    const bool has_user_agent = has_header(out, "user-agent");
    const bool has_accept = has_header(out, "accept");
    out.emplace_back("origin", rules.origin);
    if (!has_user_agent)
        out.emplace_back("user-agent", rules.user_agent);
    if (!has_accept)
        out.emplace_back("accept", "*/*");
    if (!has_body && (method == "POST" || method == "PUT"))
        out.emplace_back("content-length", "0");
    if (has_range)
        out.emplace_back("accept-encoding", "identity");
    return out;
}

} // namespace orvane
