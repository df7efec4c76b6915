/*
 * Decides by pattern whether a parsed URL may be requested: admits() reads the deny list first, so
 * a deny match beats an allow match, and a URL that no pattern matches is refused.
 */
#include "http_allow_list.h"

#include <algorithm>
#include <stdexcept>

namespace orvane {

HttpAllowList::HttpAllowList(std::vector<UrlPattern> allow, std::vector<UrlPattern> deny)
    : m_allow(std::move(allow)), m_deny(std::move(deny)) {}

HttpAllowList HttpAllowList::for_service_origin(std::string_view service_origin) {
    auto service = pattern_for_origin(service_origin);
    if (!service)
        throw std::invalid_argument("bad service origin: " + service.error().message);
    // No deny list is passed, so these two patterns alone decide.
    return HttpAllowList(
        {service.value(), UrlPattern{"http", "localhost", ORVANE_LOCAL_SERVICE_PORT, "/*"}});
}

bool HttpAllowList::admits(const HttpUrl& url) const {
    const auto match = [&](const UrlPattern& p) { return p.matches(url); };
    if (std::any_of(m_deny.begin(), m_deny.end(), match))
        return false;
    return std::any_of(m_allow.begin(), m_allow.end(), match);
}

} // namespace orvane
