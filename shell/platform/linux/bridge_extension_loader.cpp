#include "bridge_extension_loader.h"

#include "injected_scripts.h"
#include "shipped_files.h"
#include "web_extension/chunk_message.h"

#include <unistd.h>

#include <filesystem>

namespace orvane {

BridgeExtension load_bridge_extension(WebKitWebContext* context) {
    BridgeExtension out;
    const auto relative = std::filesystem::path(kWebExtensionFolder) / kWebExtensionFile;
    for (const auto& path : shipped_file_candidates(relative)) {
        if (::access(path.c_str(), R_OK) != 0) {
            out.location += (out.location.empty() ? "" : ", ") + path.string();
            continue;
        }
        webkit_web_context_set_web_extensions_directory(context, path.parent_path().c_str());
        // The extension names the relay's world with this, so both sides use one name.
        webkit_web_context_set_web_extensions_initialization_user_data(
            context, g_variant_new("(s)", kBridgeWorld));
        return BridgeExtension{true, path.string()};
    }
    return out;
}

} // namespace orvane
