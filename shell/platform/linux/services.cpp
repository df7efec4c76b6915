#include "services.h"

#include "core/bridge_operations.h"
#include "core/export_service.h"
#include "core/identity.h"
#include "core/notification_service.h"
#include "core/service_gate.h"
#include "core/url_opener_service.h"
#include "desktop_notifier.h"
#include "desktop_opener.h"
#include "download_folder_finder.h"
#include "http_module.h"
#include "secret_service.h"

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

std::vector<DeferredService*> register_services(ServiceRegistry& registry,
                                                const ShellConfig& config, Dispatcher& dispatcher,
                                                LocalService& local_service,
                                                DeferredService::Fail fail) {
    std::vector<DeferredService*> deferred;
    // What the exports wrote is all the opener may show in the file manager.
    auto exported = std::make_shared<ExportedFiles>();
    register_one(registry, "URL opener", [&] {
        return std::make_unique<UrlOpenerService>(launch_with_default_handler,
                                                  reveal_in_file_manager, exported, dispatcher);
    });

    // Set up on its own thread once the window is shown: loading libcurl's libraries,
    // its TLS start-up, the worker thread and the cookie file are not needed to show it.
    auto http = std::make_unique<DeferredService>(
        "HTTP client", offered_operations(kHttpClientPermissions),
        [&config, &dispatcher] {
            return load_http_service(
                net::HttpServiceConfig{HttpAllowList::for_service_origin(config.service_origin),
                                       config.data_dir / ".cookies", std::string(kPrivateOrigin),
                                       ""},
                dispatcher);
        },
        fail);
    deferred.push_back(http.get());
    // The interface's first requests to the local service wait until it answers.
    auto gated = std::make_unique<ServiceGate>(std::move(http), config.service_origin);
    local_service.when_settled([gate = gated.get()] { gate->open(); });
    registry.add(std::move(gated));

    register_one(registry, "notification", [&] {
        return std::make_unique<NotificationService>(make_desktop_notifier(config.identifier),
                                                     dispatcher);
    });

    // The credential store, beside the three services: the session token lives there. The
    // interface asks for the token first of all, so it connects on its own thread too.
    auto secrets = std::make_unique<DeferredService>(
        "credential store", offered_operations(kSecretsPermissions),
        [] { return make_secret_service(SecretKeyring::connect()); }, std::move(fail));
    deferred.push_back(secrets.get());
    registry.add(std::move(secrets));
    register_one(registry, "export", [&] {
        return std::make_unique<ExportService>(find_download_folder, exported, dispatcher);
    });

    // The grant admits what the table offers: an offered name without its service would
    // be told it is not available, as if it were never offered.
    if (const auto missing = registry.unanswered_offered(); !missing.empty())
        throw std::runtime_error("no service answers " + std::string(missing.front()));
    return deferred;
}

} // namespace orvane
