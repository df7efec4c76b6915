#include "desktop_notifier.h"

#include "gobject_ptr.h"

#include <libnotify/notify.h>

#include <stdexcept>

namespace orvane {

Notifier make_desktop_notifier(const std::string& app_name) {
    // notify_init does not talk to the bus; a missing notification server shows up as
    // the failure of a single show.
    if (!notify_is_initted() && !notify_init(app_name.c_str())) {
        throw std::runtime_error("libnotify cannot be initialised");
    }
    return [](const std::string& title, const std::string& body) -> Result<std::monostate> {
        GObjectPtr<NotifyNotification> notification(
            notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr));
        GError* error = nullptr;
        if (!notify_notification_show(notification.get(), &error)) {
            std::string message = error ? error->message : "the notification server refused it";
            g_clear_error(&error);
            return make_error(std::move(message));
        }
        return std::monostate{};
    };
}

} // namespace orvane
