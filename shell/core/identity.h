#pragma once
// The program's fixed identity and its private origin.
#include <string_view>

namespace orvane {

inline constexpr std::string_view kProductName = "Orvane";
inline constexpr std::string_view kVersion = ORVANE_VERSION;
inline constexpr std::string_view kIdentifier = "com.orvane.app";
inline constexpr std::string_view kMainWindowLabel = "main";

// The private origin's scheme and host. Stored data (local storage) is keyed by this
// origin, so neither may change once released.
inline constexpr std::string_view kPrivateScheme = "orvane";
inline constexpr std::string_view kPrivateOrigin = "orvane://app";
inline constexpr std::string_view kDevServerOrigin = "http://localhost:1420";

} // namespace orvane
