/*
 * Holds the fixed lists of operations the bridge knows, grouped into permission sets, and answers
 * questions about them. Each set separates the operations it offers from those it merely admits.
 * kSets ties the lists to their set names; names() flattens it once into two hash sets, which the
 * two predicates search, while permission_sets and offered_operations read kSets directly. Nothing
 * changes after that first build.
 */
#include "bridge_operations.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_set>

namespace orvane {
namespace {

// clang-format off
// Application, events, paths, images, resources, menus, tray, web-view and window
// queries: granted, none answered.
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

// The sizes of these arrays are written by hand and must match their lists. One too small does not
// compile; one too large compiles and adds an empty name, which would then count as granted.
constexpr std::array<std::string_view, 5> kHttpClient = {
    ops::kHttpFetch, ops::kHttpFetchSend, ops::kHttpFetchReadBody, ops::kHttpFetchCancel,
    ops::kHttpFetchCancelBody,
};

// Kept apart from the list below because these names count as both offered and granted, while
// those are granted only.
constexpr std::array<std::string_view, 3> kNotificationsOffered = {
    ops::kNotificationIsPermissionGranted, ops::kNotificationRequestPermission,
    ops::kNotificationNotify,
};
// Listing, cancelling, channels and actions: the interface uses none of them.
constexpr std::array<std::string_view, 13> kNotificationsAdmitted = {
    "notification.permission_state", "notification.check_permissions", "notification.show",
    "notification.batch", "notification.cancel", "notification.get_pending",
    "notification.get_active", "notification.remove_active", "notification.create_channel",
    "notification.delete_channel", "notification.list_channels",
    "notification.register_action_types", "notification.register_listener",
};

// Opening a local path is not granted.
constexpr std::array<std::string_view, 2> kUrlOpener = {
    ops::kOpenerOpenUrl, ops::kOpenerRevealItemInDir,
};

// The credential store holding the session token.
constexpr std::array<std::string_view, 3> kSecrets = {
    ops::kSecretsGet, ops::kSecretsSet, ops::kSecretsDelete,
};

// CSV exports into the download folder.
constexpr std::array<std::string_view, 1> kExports = {ops::kExportSaveCsv};

// A list takes effect only through its row here: the name, then the offered operations, then those
// only admitted. The rows refer to the arrays above without copying them, so those arrays must
// keep static storage.
constexpr std::array<PermissionSet, 6> kSets = {{
    {kShellCorePermissions, {}, kCoreDefaults},
    {kHttpClientPermissions, kHttpClient, {}},
    {kNotificationsPermissions, kNotificationsOffered, kNotificationsAdmitted},
    {kUrlOpenerPermissions, kUrlOpener, {}},
    {kSecretsPermissions, kSecrets, {}},
    {kExportsPermissions, kExports, {}},
}};
// clang-format on

struct Names {
    // Views into the constant names above; the sets own no text, so a name built at run time must
    // not be put in here.
    std::unordered_set<std::string_view> granted;
    std::unordered_set<std::string_view> offered;
};

// Built on the first call and shared from then on. The language makes the initialisation of a
// local static thread-safe, and the sets are only read afterwards, so callers need no lock.
const Names& names() {
    static const Names kBuilt = [] {
        Names n;
        for (const PermissionSet& set : kSets) {
            n.offered.insert(set.offered.begin(), set.offered.end());
            // Offered names go into both sets, so whatever is offered is also granted. A name
            // listed twice is stored once.
            n.granted.insert(set.offered.begin(), set.offered.end());
            n.granted.insert(set.admitted_only.begin(), set.admitted_only.end());
        }
        return n;
    }();
    return kBuilt;
}

} // namespace

// The span refers to static data in the order of kSets; it stays valid for the whole run and the
// caller owns nothing.
std::span<const PermissionSet> permission_sets() {
    return kSets;
}

// Copies the names in list order. A known set that offers nothing, such as the shell core one,
// gives an empty vector; an unknown name throws, so the two cases can't be confused.
std::vector<std::string> offered_operations(std::string_view set_name) {
    const auto set = std::find_if(kSets.begin(), kSets.end(),
                                  [&](const PermissionSet& s) { return s.name == set_name; });
    if (set == kSets.end())
        throw std::logic_error("no permission set " + std::string(set_name));
    return {set->offered.begin(), set->offered.end()};
}

// Matches the whole name exactly, case included. "menu.new" is granted here but not offered below,
// while an HTTP fetch is both.
bool is_granted_operation(std::string_view op) {
    return names().granted.contains(op);
}

// False for an unknown name and also for one that is only admitted, so a false result here does
// not mean that the operation is not granted.
bool is_offered_operation(std::string_view op) {
    return names().offered.contains(op);
}

} // namespace orvane
