#pragma once
// The HTTP client lives in a module of its own (orvane-http.so) that the shell loads on
// the HTTP client's setup thread: libcurl and its TLS and protocol libraries are then
// loaded once the window is shown, not before the shell's first line runs.
#include "core/dispatcher.h"
#include "core/service.h"
#include "net/http_service.h"

#include <memory>

namespace orvane {

inline constexpr const char* kHttpModuleFile = "orvane-http.so";
// The module's one entry, of type MakeHttpService.
inline constexpr const char* kHttpModuleEntry = "orvane_make_http_service";
using MakeHttpService = std::unique_ptr<Service> (*)(const net::HttpServiceConfig& config,
                                                     Dispatcher& dispatcher);

// Loads the module from beside the executable (a build tree), else from the installed
// library folder, and makes the service with it. Throws std::runtime_error saying what
// failed: no module, a module that cannot be loaded, or the service's own setup error.
std::unique_ptr<Service> load_http_service(const net::HttpServiceConfig& config,
                                           Dispatcher& dispatcher);

} // namespace orvane
