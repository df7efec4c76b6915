#pragma once
// Puts the shell's scripts into a user content manager: the bridge relay in the isolated
// world, then, in the page's world of the top frame, the start-up object, link
// interception and the notification object. All run at document start, before the
// document's own scripts, and only in the shell's own content.
#include "core/asset_table.h"
#include "core/shell_config.h"

#include <webkit2/webkit2.h>

namespace orvane {

inline constexpr const char* kBridgeWorld = "orvane-bridge";
inline constexpr const char* kBridgeHandler = "orvane";

// Throws std::runtime_error when an embedded script is missing.
void add_injected_scripts(WebKitUserContentManager* manager, const AssetTable& scripts,
                          const ShellConfig& config);

} // namespace orvane
