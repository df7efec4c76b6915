#pragma once
// The HTTP allow-list: which URLs the interface may request. Fixed at start-up, so
// checks take no lock.
#include "url_pattern.h"

#include <string_view>
#include <vector>

namespace orvane {

class HttpAllowList {
  public:
    HttpAllowList(std::vector<UrlPattern> allow, std::vector<UrlPattern> deny = {});

    // The shell's list: the service origin's pattern, then http on localhost:3000.
    // Throws std::invalid_argument when service_origin is not an http(s) origin.
    static HttpAllowList for_service_origin(std::string_view service_origin);

    // Refused when a deny pattern matches; else admitted when an allow pattern matches.
    bool admits(const HttpUrl& url) const;

    const std::vector<UrlPattern>& allow_patterns() const { return m_allow; }

  private:
    std::vector<UrlPattern> m_allow;
    std::vector<UrlPattern> m_deny;
};

} // namespace orvane
