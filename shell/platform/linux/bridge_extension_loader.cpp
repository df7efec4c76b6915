#include "bridge_extension_loader.h"

#include "injected_scripts.h"
#include "shipped_files.h"
#include "web_extension/chunk_message.h"

#include <filesystem>

namespace orvane {

BridgeExtension load_bridge_extension(WebKitWebContext* context) {
    const ShippedFile file =
        find_shipped_file(std::filesystem::path(kWebExtensionFolder) / kWebExtensionFile);
    if (!file.path) {
        return BridgeExtension{false, file.looked};
    }
    webkit_web_context_set_web_extensions_directory(context, file.path->parent_path().c_str());
    // The extension names the relay's world with this, so both sides use one name.
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new("(s)", kBridgeWorld));
    return BridgeExtension{true, file.path->string()};
}

} // namespace orvane
