#pragma once
// Fills the service registry at start-up.
#include "core/dispatcher.h"
#include "core/service_registry.h"
#include "core/shell_config.h"

namespace orvane {

// Registers the URL opener, the HTTP client and notifications, in that order. Throws
// std::runtime_error naming the service that cannot be set up.
void register_services(ServiceRegistry& registry, const ShellConfig& config,
                       Dispatcher& dispatcher);

} // namespace orvane
