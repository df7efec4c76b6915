/*
 * Builds the configuration from the compiled-in settings, the command line and the environment,
 * stopping at the first part that fails. The arguments are checked first, then the service origin,
 * then the data folder, so with several faults the caller hears of the earliest. Development mode
 * decides which document loads and whether the development server's origin counts as local.
 */
#include "shell_config.h"

#include "command_line.h"
#include "identity.h"

namespace orvane {

BuildSettings build_settings() {
    return BuildSettings{ORVANE_SERVICE_ORIGIN, ORVANE_DEV_MODE != 0};
}

bool is_plain_origin(std::string_view origin) {
    std::string_view rest;
    if (origin.starts_with("https://")) {
        rest = origin.substr(8);
    } else if (origin.starts_with("http://")) {
        rest = origin.substr(7);
    } else {
        return false;
    }
    if (rest.empty()) {
        return false;
    }
    for (char c : rest) {
        const bool host_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' ||
                               c == '[' || c == ']';
        if (!host_char) {
            return false;
        }
    }
    return rest.front() != ':' && rest.back() != ':';
}

namespace {

Result<std::filesystem::path> data_folder(const EnvLookup& env) {
    std::optional<std::string> xdg = env("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (xdg && !xdg->empty() && xdg->front() == '/') {
        return std::filesystem::path(*xdg) / kIdentifier;
    }
    // Reached when XDG_DATA_HOME is unset, empty or relative; HOME has to be absolute as well.
    std::optional<std::string> home = env("HOME");
    if (home && !home->empty() && home->front() == '/') {
        return std::filesystem::path(*home) / ".local" / "share" / kIdentifier;
    }
    return make_error("neither XDG_DATA_HOME nor HOME names an absolute folder");
}

} // namespace

Result<ShellConfig> make_shell_config(std::span<const std::string> args, const EnvLookup& env,
                                      const BuildSettings& build) {
    ShellConfig config;
    config.product_name = kProductName;
    config.version = kVersion;
    config.identifier = kIdentifier;
    config.dev_mode = build.dev_mode;

    auto line = parse_command_line(args);
    if (!line) {
        return line.error();
    }
    config.automation = line.value().automation;

    if (!is_plain_origin(build.service_origin)) {
        return make_error("the service origin is not a plain http(s) origin: " +
                          build.service_origin);
    }
    config.service_origin = build.service_origin;

    auto folder = data_folder(env);
    if (!folder) {
        return folder.error();
    }
    config.data_dir = std::move(folder.value());

    // The private origin stays local in development mode too; the development server's is added
    // after it.
    config.local_origins.emplace_back(kPrivateOrigin);
    if (config.dev_mode) {
        config.local_origins.emplace_back(kDevServerOrigin);
        config.start_url = std::string(kDevServerOrigin) + "/";
    } else {
        config.start_url = std::string(kPrivateOrigin) + "/";
    }
    return config;
}

} // namespace orvane
