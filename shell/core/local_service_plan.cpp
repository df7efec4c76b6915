/*
 * Turns an origin, environment values and paths into what a launch of the service needs: a numeric
 * loopback address, candidate binaries, a data folder and an argument vector.
 * loopback_service_address settles on one numeric address, and service_command writes that same
 * address through listen_text, so the shell connects where the service was told to listen. Nothing
 * is kept between calls; the environment and the file check are reached only through the callables
 * passed in. Unusable input comes back as an empty optional or an error result.
 */
#include "local_service_plan.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvane {

std::string LoopbackAddress::listen_text() const {
    // The brackets keep the colons of an IPv6 host apart from the one before the port: "::1" and
    // 3000 give "[::1]:3000".
    const std::string shown = host.find(':') == std::string::npos ? host : "[" + host + "]";
    return shown + ":" + std::to_string(port);
}

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The whole text must be a number from 1 to 65535. from_chars stops at the first character it
// cannot use, so the end check is what refuses "80a"; "65536" fails the range and a number too
// large for int sets ec.
std::optional<int> parse_port(std::string_view text) {
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || port < 1 ||
        port > 65535) {
        return std::nullopt;
    }
    return port;
}

Result<std::filesystem::path> absolute_folder(const EnvLookup& env, const char* name,
                                              std::string_view below) {
    std::optional<std::string> value = env(name);
    // A relative value would make the folder depend on the current directory, so it counts as
    // unset. The below argument must itself be relative, since an absolute right-hand side of "/"
    // replaces the left.
    if (value && !value->empty() && value->front() == '/') {
        return std::filesystem::path(*value) / below;
    }
    return make_error("");
}

} // namespace

std::optional<LoopbackAddress> loopback_service_address(std::string_view origin) {
    constexpr std::string_view scheme = "http://";
    if (!is_plain_origin(origin) || !origin.starts_with(scheme)) {
        return std::nullopt;
    }
    std::string_view authority = origin.substr(scheme.size());
    std::string_view host = authority;
    std::string_view port_text;
    // Brackets are handled before the search for a colon, which would otherwise cut "[::1]:3000"
    // inside the address.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return std::nullopt;
            }
            port_text = rest.substr(1);
        }
    } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port_text = authority.substr(colon + 1);
    }

    std::string address;
    // No name is resolved: localhost is pinned to the IPv4 address, so connecting and listening
    // cannot end up on different families.
    if (equals_ignoring_case(host, "localhost") || host == "127.0.0.1") {
        address = "127.0.0.1";
    } else if (host == "[::1]") {
        address = "::1";
    } else {
        return std::nullopt;
    }
    std::optional<int> port = port_text.empty() ? std::optional<int>(80) : parse_port(port_text);
    if (!port) {
        return std::nullopt;
    }
    return LoopbackAddress{address, *port};
}

std::vector<std::filesystem::path>
service_binary_candidates(const std::filesystem::path& shell_executable,
                          const std::optional<std::string>& override_path) {
    if (override_path && !override_path->empty()) {
        // The override is the sole candidate, so a wrong path finds nothing instead of quietly
        // starting an installed service.
        return {std::filesystem::path(*override_path)};
    }
    const std::filesystem::path folder = shell_executable.parent_path();
    // For /opt/x/bin/shell the second candidate is the orvane-service under /opt/x/libexec/orvane.
    // The ".." is removed as text, without following symbolic links.
    return {folder / kServiceBinaryName,
            (folder / ".." / "libexec" / "orvane" / kServiceBinaryName).lexically_normal()};
}

std::optional<std::filesystem::path>
find_service_binary(const std::vector<std::filesystem::path>& candidates,
                    const std::function<bool(const std::filesystem::path&)>& is_executable) {
    for (const std::filesystem::path& candidate : candidates) {
        if (is_executable(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

Result<std::filesystem::path> service_data_folder(const EnvLookup& env) {
    if (auto xdg = absolute_folder(env, "XDG_DATA_HOME", kServiceBinaryName)) {
        return xdg;
    }
    if (auto home = absolute_folder(env, "HOME", ".local/share/orvane-service")) {
        return home;
    }
    return make_error("neither XDG_DATA_HOME nor HOME names an absolute folder");
}

std::vector<std::string> service_command(const std::filesystem::path& binary,
                                         const LoopbackAddress& address,
                                         const std::filesystem::path& data_dir,
                                         const std::optional<std::string>& market) {
    std::vector<std::string> argv{binary.string(), "--listen", address.listen_text(), "--data-dir",
                                  data_dir.string()};
    if (market && !market->empty()) {
        argv.emplace_back("--market");
        argv.push_back(*market);
    }
    return argv;
}

} // namespace orvane
