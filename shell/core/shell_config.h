#pragma once
// The shell's configuration: identity, build settings, the command line and the user's
// data folder. Assembled once at start-up, read-only afterwards.
#include "result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

struct ShellConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    // $XDG_DATA_HOME/com.orvane.app (default ~/.local/share/com.orvane.app): web view
    // storage and the shell's own files.
    std::filesystem::path data_dir;
    std::string service_origin; // e.g. "http://localhost:3000", no trailing slash
    bool dev_mode = false;
    bool automation = false;                // drivable by WebKitWebDriver
    std::string start_url;                  // the document the main window loads
    std::vector<std::string> local_origins; // content counted as the shell's own
};

// Looks up an environment variable; empty optional when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

struct BuildSettings {
    std::string service_origin;
    bool dev_mode = false;
};

BuildSettings build_settings();

// args excludes the program name. Fails on an unknown argument, an invalid service
// origin or when no data folder can be named.
Result<ShellConfig> make_shell_config(std::span<const std::string> args, const EnvLookup& env,
                                      const BuildSettings& build = build_settings());

// Whether origin is "http[s]://host[:port]" with nothing after it.
bool is_plain_origin(std::string_view origin);

} // namespace orvane
