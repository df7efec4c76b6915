#pragma once
// Every operation name of the command bridge, by the permission set that grants it. The
// grant admits exactly the names of this table; the service registry takes a service
// only for names the table offers. Fixed at build time; any thread.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The operations that services of this shell answer.
namespace ops {
inline constexpr std::string_view kHttpFetch = "http.fetch";
inline constexpr std::string_view kHttpFetchSend = "http.fetch_send";
inline constexpr std::string_view kHttpFetchReadBody = "http.fetch_read_body";
inline constexpr std::string_view kHttpFetchCancel = "http.fetch_cancel";
inline constexpr std::string_view kHttpFetchCancelBody = "http.fetch_cancel_body";
inline constexpr std::string_view kNotificationIsPermissionGranted =
    "notification.is_permission_granted";
inline constexpr std::string_view kNotificationRequestPermission =
    "notification.request_permission";
inline constexpr std::string_view kNotificationNotify = "notification.notify";
inline constexpr std::string_view kOpenerOpenUrl = "opener.open_url";
inline constexpr std::string_view kOpenerRevealItemInDir = "opener.reveal_item_in_dir";
inline constexpr std::string_view kSecretsGet = "secrets.get";
inline constexpr std::string_view kSecretsSet = "secrets.set";
inline constexpr std::string_view kSecretsDelete = "secrets.delete";
inline constexpr std::string_view kExportSaveCsv = "export.save_csv";
} // namespace ops

// The names of the permission sets.
inline constexpr std::string_view kShellCorePermissions = "shell-core";
inline constexpr std::string_view kHttpClientPermissions = "http-client";
inline constexpr std::string_view kNotificationsPermissions = "notifications";
inline constexpr std::string_view kUrlOpenerPermissions = "url-opener";
inline constexpr std::string_view kSecretsPermissions = "secrets";
inline constexpr std::string_view kExportsPermissions = "exports";

struct PermissionSet {
    std::string_view name;
    // Answered by a service of this shell.
    std::span<const std::string_view> offered;
    // Granted with the set, so a call passes the grant, but answered by no service here:
    // it is told "<op> is not available in this shell".
    std::span<const std::string_view> admitted_only;
};

// The sets granted to the window `main`.
std::span<const PermissionSet> permission_sets();

// The offered operations of one set, as its service declares them. Throws
// std::logic_error for a name that is no set.
std::vector<std::string> offered_operations(std::string_view set_name);

// Whether some set grants op (offered or admitted only).
bool is_granted_operation(std::string_view op);
// Whether a service of this shell is meant to answer op.
bool is_offered_operation(std::string_view op);

} // namespace orvane
