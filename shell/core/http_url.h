#pragma once
// Parses the absolute URL of a request into normalised parts, following the WHATWG URL
// rules for http and https: scheme and host in lower case, the default port dropped, a
// numeric host written as dotted IPv4. The request is sent to serialize() of the parts,
// so the address that the allow-list judged is exactly the address that is contacted.
#include "result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct HttpUrl {
    std::string scheme; // "http" or "https"
    std::string username;
    std::string password;
    std::string host;                  // lower case; "[...]" for IPv6
    std::optional<std::uint16_t> port; // none at the scheme's default port
    std::string path = "/";
    std::optional<std::string> query;    // without the "?"
    std::optional<std::string> fragment; // without the "#"

    // The URL to put on the wire: no fragment.
    std::string serialize() const;
};

// The lower-case scheme of an absolute URL, or an error when there is none.
Result<std::string> url_scheme(std::string_view text);

// Parses an absolute http or https URL.
Result<HttpUrl> parse_http_url(std::string_view text);

// Decodes each "%" followed by two hexadecimal digits into its byte; other text as is.
std::string percent_decode(std::string_view text);

// Tabs and newlines removed, leading and trailing controls and spaces trimmed: the URL
// text as the WHATWG parser sees it.
std::string strip_url_text(std::string_view text);

} // namespace orvane
