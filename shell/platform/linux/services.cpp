#include "services.h"

#include "core/notification_service.h"
#include "core/url_opener_service.h"
#include "desktop_notifier.h"
#include "desktop_opener.h"

#include <memory>
#include <stdexcept>

namespace orvane {
namespace {

template <typename Make> void register_one(ServiceRegistry& registry, const char* name, Make make) {
    try {
        registry.add(make());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("the ") + name +
                                 " service cannot be set up: " + e.what());
    }
}

} // namespace

void register_services(ServiceRegistry& registry, const ShellConfig& config,
                       Dispatcher& dispatcher) {
    (void)config;
    register_one(registry, "URL opener", [&] {
        return std::make_unique<UrlOpenerService>(launch_with_default_handler, dispatcher);
    });

    // HTTP client: its registration goes here, between the opener and notifications.

    register_one(registry, "notification", [&] {
        return std::make_unique<NotificationService>(make_desktop_notifier(config.identifier),
                                                     dispatcher);
    });
}

} // namespace orvane
