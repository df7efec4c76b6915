#pragma once
// Fills the service registry at start-up.
#include "core/dispatcher.h"
#include "core/service_registry.h"
#include "core/shell_config.h"
#include "deferred_service.h"
#include "local_service.h"

#include <vector>

namespace orvane {

// Registers the URL opener, the HTTP client, notifications, the credential store and the
// exports, in that order. Throws std::runtime_error naming a service that cannot be set up
// now; the services whose setup waits (the HTTP client, the credential store) are returned,
// to be set up on their own threads once the window exists, and tell fail (which names
// them) when they cannot be. The HTTP client holds requests to the local service until
// local_service has settled. config, dispatcher and local_service must outlive them.
std::vector<DeferredService*> register_services(ServiceRegistry& registry,
                                                const ShellConfig& config, Dispatcher& dispatcher,
                                                LocalService& local_service,
                                                DeferredService::Fail fail);

} // namespace orvane
