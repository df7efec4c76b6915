#pragma once
// URL Pattern matching of the HTTP allow-list: a pattern fixes the scheme, the host and
// the port of a URL (both sides normalised, a missing port meaning the scheme's default)
// and a path with * wildcards. User name, password, query and fragment are free.
#include "http_url.h"
#include "result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct UrlPattern {
    std::string scheme;
    std::string host;
    std::optional<std::uint16_t> port; // none: only the scheme's default port
    std::string path = "/*";

    bool matches(const HttpUrl& url) const;
};

// The pattern "scheme://host[:port]/*" of an origin such as "https://api.example.org".
Result<UrlPattern> pattern_for_origin(std::string_view origin);

// Whether text matches a glob in which * stands for any run of characters.
bool glob_matches(std::string_view glob, std::string_view text);

} // namespace orvane
