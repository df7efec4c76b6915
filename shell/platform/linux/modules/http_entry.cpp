// The entry of orvane-http.so, the module holding the HTTP client (see http_module.h).
#include "platform/linux/http_module.h"

#include <type_traits>

// C linkage only for an unmangled name that dlsym finds; the shell and this module are built
// together, so the C++ return type is safe here.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" __attribute__((visibility("default"))) std::unique_ptr<orvane::Service>
orvane_make_http_service(const orvane::net::HttpServiceConfig& config,
                         orvane::Dispatcher& dispatcher) {
    return orvane::net::make_http_service(config, dispatcher);
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

namespace orvane {
// Checked at build time: the entry has the type the loader calls it by.
static_assert(std::is_same_v<decltype(&orvane_make_http_service), MakeHttpService>);
} // namespace orvane
