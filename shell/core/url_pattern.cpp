/*
 * Matches a parsed URL against a pattern by equal scheme, host and port and a wildcard path, and
 * builds such patterns from origins. The wildcard matcher also works alone on any text.
 */
#include "url_pattern.h"

namespace orvane {

bool glob_matches(std::string_view glob, std::string_view text) {
    // Greedy match with back-tracking to the last star: linear for patterns like "/*".
    std::size_t g = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (g < glob.size() && glob[g] == '*') {
            star = g++;
            resume = t;
        } else if (g < glob.size() && glob[g] == text[t]) {
            ++g;
            ++t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last star takes one more character and the rest is tried again.
            // With "*ab" on "aab", 'b' meets the second 'a' while resume is 0; resume becomes 1
            // and "ab" matches from there.
            g = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}

bool UrlPattern::matches(const HttpUrl& url) const {
    return url.scheme == scheme && url.host == host && url.port == port &&
           glob_matches(path, url.path);
}

Result<UrlPattern> pattern_for_origin(std::string_view origin) {
    auto url = parse_http_url(origin);
    if (!url)
        return url.error();
    if (url.value().path != "/" || url.value().query || !url.value().username.empty())
        return make_error("not an origin: " + std::string(origin));
    return UrlPattern{url.value().scheme, url.value().host, url.value().port, "/*"};
}

} // namespace orvane
