#pragma once
// The main-window grant: which window and content may call which operations. Fixed at
// start-up and read-only afterwards, so checks need no lock.
#include "result.h"
#include "service.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class Grant {
  public:
    // local_origins: origins whose top-level document counts as the shell's own content,
    // e.g. "orvane://app" (and the dev server's origin in development builds).
    Grant(std::string window_label, std::vector<std::string> local_origins);

    // Empty when the call may run; otherwise the refusal, naming the operation.
    std::optional<Error> check(const CallContext& context, std::string_view op) const;

    // Whether a granted permission set names op (bridge_operations.h).
    bool allows_operation(std::string_view op) const;
    bool is_local_content(const CallContext& context) const;

  private:
    std::string m_window_label;
    std::vector<std::string> m_local_origins;
};

// Whether url lies inside origin ("scheme://host[:port]"): same origin, any path.
bool url_has_origin(std::string_view url, std::string_view origin);

} // namespace orvane
