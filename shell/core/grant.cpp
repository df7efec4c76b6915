/*
 * Decides whether a bridge call may run by testing three things in turn: the window's label, the
 * origin of the calling frame and the operation's name. check() stops at the first test that fails
 * and returns its refusal, so an error names one cause even when several apply. The stored label
 * and origins are only read after construction.
 */
#include "grant.h"

#include "bridge_operations.h"

#include <utility>

namespace orvane {

bool url_has_origin(std::string_view url, std::string_view origin) {
    if (origin.empty() || url.size() <= origin.size() || !url.starts_with(origin)) {
        return false;
    }
    // The origin must end where the path begins: "orvane://app" must not admit
    // "orvane://app.evil/" or "orvane://app:1/".
    return url[origin.size()] == '/';
}

Grant::Grant(std::string window_label, std::vector<std::string> local_origins)
    : m_window_label(std::move(window_label)), m_local_origins(std::move(local_origins)) {}

bool Grant::allows_operation(std::string_view op) const {
    return is_granted_operation(op);
}

bool Grant::is_local_content(const CallContext& context) const {
    // A subframe is refused even if its URL has a local origin.
    if (!context.is_top_frame) {
        return false;
    }
    for (const std::string& origin : m_local_origins) {
        if (url_has_origin(context.frame_url, origin)) {
            return true;
        }
    }
    return false;
}

std::optional<Error> Grant::check(const CallContext& context, std::string_view op) const {
    const std::string name(op);
    if (context.window_label != m_window_label) {
        return make_error(name + " not allowed: window '" + context.window_label +
                          "' has no grant");
    }
    if (!is_local_content(context)) {
        return make_error(name + " not allowed: the call does not come from the shell's own "
                                 "top-level content");
    }
    if (!allows_operation(op)) {
        return make_error(name + " not allowed: the operation is in no granted permission set");
    }
    return std::nullopt;
}

} // namespace orvane
