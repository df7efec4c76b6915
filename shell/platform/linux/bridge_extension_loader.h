#pragma once
// Hands the web context the shell's web-process extension (web_extension/), which carries
// bridge answers' bytes into the web process as binary. Main thread only; call before the
// context starts a web process.
#include <webkit2/webkit2.h>

#include <string>

namespace orvane {

struct BridgeExtension {
    bool loaded = false;  // the extension's folder was handed to the context
    std::string location; // its file when loaded, else the places looked at
};

// Finds the extension beside the executable (a build tree) or in the installation's library
// folder, and when found hands its folder and the relay's world name to context.
BridgeExtension load_bridge_extension(WebKitWebContext* context);

} // namespace orvane
