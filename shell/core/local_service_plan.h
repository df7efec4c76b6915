#pragma once
// When and how the shell starts the local market-data service: whether the service
// origin is one the shell may serve itself, where the service binary lies beside the
// shell, its command line and data folder, and the time bounds. No process handling here.
#include "shell_config.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

inline constexpr std::string_view kServiceBinaryName = "orvane-service";
// Names the service binary to start instead of looking beside the shell (source trees).
inline constexpr const char* kServiceBinaryVariable = "ORVANE_LOCAL_SERVICE";
// Passed on as the service's --market when set.
inline constexpr const char* kServiceMarketVariable = "ORVANE_SERVICE_MARKET";

// How long the interface's requests wait for the service to answer before they go anyway,
// how often the shell looks meanwhile, and how long a stopped service has to exit before
// SIGKILL.
inline constexpr std::chrono::milliseconds kServiceReadyTimeout{10000};
inline constexpr std::chrono::milliseconds kServiceProbeInterval{20};
// A loopback connect is refused or accepted at once; this bounds one whose backlog is full.
inline constexpr std::chrono::milliseconds kServiceConnectTimeout{500};
inline constexpr std::chrono::milliseconds kServiceStopTimeout{3000};
// How often a running shell looks whether its service is still there: a window that used
// another window's service starts its own once that one has gone.
inline constexpr std::chrono::milliseconds kServiceWatchInterval{2000};
// Services in a row that may exit before they answer before the shell stops trying.
inline constexpr int kMaxFailedStarts = 3;

// Where a loopback service origin listens: the address to connect to and to listen on.
struct LoopbackAddress {
    std::string host; // "127.0.0.1" or "::1"
    int port = 0;

    // HOST:PORT as the service's --listen takes it ("[::1]:3000" for IPv6).
    std::string listen_text() const;
    bool operator==(const LoopbackAddress&) const = default;
};

// The address of a plain-http origin on the loopback host (localhost, 127.0.0.1, [::1]);
// nothing for any other origin, since only those can be served by a local process.
std::optional<LoopbackAddress> loopback_service_address(std::string_view origin);

// Where to look for the service, in order: the binary named by the override when given,
// else beside the shell's executable, then its installation's libexec folder.
std::vector<std::filesystem::path>
service_binary_candidates(const std::filesystem::path& shell_executable,
                          const std::optional<std::string>& override_path);

// The first candidate that is_executable accepts.
std::optional<std::filesystem::path>
find_service_binary(const std::vector<std::filesystem::path>& candidates,
                    const std::function<bool(const std::filesystem::path&)>& is_executable);

// $XDG_DATA_HOME/orvane-service, else ~/.local/share/orvane-service.
Result<std::filesystem::path> service_data_folder(const EnvLookup& env);

// The argument vector that starts binary on address with its data in data_dir; a market,
// when given, is passed on as one argument (no shell parses it).
std::vector<std::string> service_command(const std::filesystem::path& binary,
                                         const LoopbackAddress& address,
                                         const std::filesystem::path& data_dir,
                                         const std::optional<std::string>& market);

} // namespace orvane
