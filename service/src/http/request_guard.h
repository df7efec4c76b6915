#pragma once
// Requests that a web page could make a browser send are refused before any route sees them:
// one that carries an Origin other than the accepted ones (403), and one with a body that is
// not declared as JSON (415), which is what a page's plain form or text/plain POST sends
// without asking the service first.
#include "http/request.h"
#include "http/response.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service {

// The origin the desktop shell's HTTP client names in every request: no web page can send
// it, so it is always accepted.
inline constexpr std::string_view kShellOrigin = "orvane://app";

class RequestGuard {
  public:
    // Origins accepted beside the shell's, as "scheme://host[:port]".
    explicit RequestGuard(std::vector<std::string> allowed_origins = {});

    // The refusal of this request, or nothing when it may be routed.
    std::optional<Response> refusal(const Request& req) const;

  private:
    bool is_allowed_origin(std::string_view origin) const;

    std::vector<std::string> m_allowed_origins;
};

// Whether a Content-Type value names application/json, parameters (charset) allowed.
bool is_json_media_type(std::string_view content_type);

// Whether text is an origin as browsers send it: scheme "://" host, an optional port, no
// path, query or user. The form --allowed-origin takes.
bool is_origin_text(std::string_view text);

} // namespace orvane::service
