#include "desktop_opener.h"

#include <gio/gio.h>

namespace orvane {

Result<std::monostate> launch_with_default_handler(const std::string& url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        std::string message = "cannot open " + url + ": " + (error ? error->message : "unknown");
        g_clear_error(&error);
        return make_error(std::move(message));
    }
    return std::monostate{};
}

} // namespace orvane
