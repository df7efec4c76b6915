#include "grant.h"

#include <array>
#include <utility>

namespace orvane {
namespace {

// clang-format off
constexpr std::array<std::string_view, 92> kCoreDefaults = {
    // application information
    "app.version", "app.name", "app.shell_version", "app.identifier", "app.package_type",
    "app.supports_multiple_windows", "app.register_listener", "app.remove_listener",
    // events
    "event.emit", "event.emit_to", "event.listen", "event.unlisten",
    // paths
    "path.basename", "path.dirname", "path.extname", "path.is_absolute", "path.join",
    "path.normalize", "path.resolve", "path.resolve_directory",
    // images
    "image.new", "image.from_bytes", "image.from_path", "image.size", "image.rgba",
    // resources
    "resources.close",
    // menus
    "menu.new", "menu.append", "menu.prepend", "menu.insert", "menu.remove", "menu.remove_at",
    "menu.items", "menu.get", "menu.popup", "menu.create_default", "menu.set_as_app_menu",
    "menu.set_as_window_menu", "menu.text", "menu.set_text", "menu.is_enabled",
    "menu.set_enabled", "menu.set_accelerator", "menu.set_as_windows_menu",
    "menu.set_as_help_menu", "menu.is_checked", "menu.set_checked", "menu.set_icon",
    // tray icon
    "tray.new", "tray.get_by_id", "tray.remove_by_id", "tray.set_icon", "tray.set_menu",
    "tray.set_tooltip", "tray.set_title", "tray.set_visible", "tray.set_temp_folder",
    "tray.set_icon_as_template", "tray.set_show_menu_on_left_click", "tray.rect",
    // web-view queries
    "webview.get_all_webviews", "webview.webview_position", "webview.webview_size",
    "webview.toggle_devtools",
    // window queries and the maximise toggle
    "window.get_all_windows", "window.scale_factor", "window.inner_position",
    "window.outer_position", "window.inner_size", "window.outer_size", "window.is_fullscreen",
    "window.is_minimized", "window.is_maximized", "window.is_focused", "window.is_decorated",
    "window.is_resizable", "window.is_maximizable", "window.is_minimizable",
    "window.is_closable", "window.is_visible", "window.is_enabled", "window.title",
    "window.current_monitor", "window.primary_monitor", "window.monitor_from_point",
    "window.available_monitors", "window.cursor_position", "window.theme",
    "window.is_always_on_top", "window.size_constraints", "window.toggle_maximize",
    "window.is_skip_taskbar",
};

constexpr std::array<std::string_view, 5> kHttpClient = {
    "http.fetch", "http.fetch_send", "http.fetch_read_body", "http.fetch_cancel",
    "http.fetch_cancel_body",
};

constexpr std::array<std::string_view, 16> kNotifications = {
    "notification.is_permission_granted", "notification.request_permission",
    "notification.permission_state", "notification.check_permissions", "notification.notify",
    "notification.show", "notification.batch", "notification.cancel",
    "notification.get_pending", "notification.get_active", "notification.remove_active",
    "notification.create_channel", "notification.delete_channel",
    "notification.list_channels", "notification.register_action_types",
    "notification.register_listener",
};

constexpr std::array<std::string_view, 2> kUrlOpener = {
    "opener.open_url", "opener.reveal_item_in_dir",
};

// The credential store holding the session token.
constexpr std::array<std::string_view, 3> kSecrets = {
    "secrets.get", "secrets.set", "secrets.delete",
};

constexpr std::array<PermissionSet, 5> kGrantedSets = {{
    {"shell-core", kCoreDefaults},
    {"http-client", kHttpClient},
    {"notifications", kNotifications},
    {"url-opener", kUrlOpener},
    {"secrets", kSecrets},
}};
// clang-format on

} // namespace

std::span<const PermissionSet> granted_permission_sets() {
    return kGrantedSets;
}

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
    for (const PermissionSet& set : kGrantedSets) {
        for (std::string_view allowed : set.operations) {
            if (allowed == op) {
                return true;
            }
        }
    }
    return false;
}

bool Grant::is_local_content(const CallContext& context) const {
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
