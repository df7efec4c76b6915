#include "application.h"

#include "bridge_extension_loader.h"
#include "core/asset_table.h"
#include "core/bridge_router.h"
#include "core/command_line.h"
#include "core/grant.h"
#include "core/identity.h"
#include "core/service_registry.h"
#include "core/shell_config.h"
#include "embedded.h"
#include "glib_dispatcher.h"
#include "local_service.h"
#include "main_window.h"
#include "memory_return.h"
#include "renderer_choice.h"
#include "services.h"
#include "startup_thread.h"
#include "startup_trace.h"
#include "web_context.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

// What the start-up thread assembles.
struct StartupBundle {
    ShellConfig config;
    Grant grant;
    AssetTable ui_files;
    AssetTable scripts;
    AssetTable icons;
};

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

Result<StartupBundle> assemble(const std::vector<std::string>& args) {
    auto config = make_shell_config(args, environment_variable);
    if (!config) {
        return config.error();
    }
    Grant grant(std::string(kMainWindowLabel), config.value().local_origins);
    return StartupBundle{std::move(config.value()), std::move(grant),
                         AssetTable(embedded_ui_files()), AssetTable(embedded_shell_scripts()),
                         AssetTable(embedded_app_icons())};
}

[[noreturn]] void panic(const std::string& message) {
    std::fprintf(stderr, "orvane: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace

int run_shell(int argc, char** argv) {
    return_large_blocks_promptly();
    choose_web_view_renderer();
    std::vector<std::string> args(argv + 1, argv + argc);
    // --help and --version answer without a display or a data folder; a command line that
    // does not parse fails below, as part of the configuration.
    if (auto line = parse_command_line(args); line && line.value().command != ShellCommand::run) {
        const std::string text = line.value().command == ShellCommand::help
                                     ? usage_text(build_settings().service_origin)
                                     : version_text() + "\n";
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    std::optional<Result<StartupBundle>> assembled;
    if (!run_on_startup_thread([&] { assembled.emplace(assemble(args)); })) {
        panic("the start-up thread cannot be created");
    }
    if (!assembled || !assembled->ok()) {
        std::fprintf(stderr, "orvane: creating the configuration failed: %s\n",
                     assembled ? assembled->error().message.c_str() : "no result");
        return 101;
    }
    StartupBundle& bundle = assembled->value();

    // Made first: the local service answers through it, so it outlives that.
    GlibDispatcher dispatcher;
    // Started before GTK so that the service comes up while the window is built; nothing
    // waits for it here. It is stopped when this scope ends, after the window has closed.
    LocalService local_service(bundle.config, environment_variable, dispatcher);

    try {
        g_set_application_name(bundle.config.product_name.c_str());
        if (!gtk_init_check(&argc, &argv)) {
            throw std::runtime_error("GTK cannot be initialised (no display?)");
        }
        ServiceRegistry registry;
        const std::vector<DeferredService*> deferred =
            register_services(registry, bundle.config, dispatcher, local_service,
                              [](const std::string& message) { panic(message); });
        BridgeRouter router(registry, bundle.grant);

        GObjectPtr<WebKitWebContext> context = make_web_context(bundle.config, bundle.ui_files);
        MainWindow window(context.get(), bundle.config, bundle.scripts, bundle.icons, router,
                          load_bridge_extension(context.get()));
        // The deferred services set up on their own threads from the moment the window
        // exists (loading their libraries before then would hold up GTK's own), so that they
        // are ready when the interface first asks.
        for (DeferredService* service : deferred) {
            service->start();
        }
        if (bundle.config.automation) {
            allow_automation(context.get(), window.view(), bundle.config);
        }
        if (const char* trace = std::getenv("ORVANE_STARTUP_TRACE")) {
            trace_startup(window.view(), trace);
        }
        // After the first load they are taken over (a failure aborts, naming the service),
        // needed by a call or not.
        window.show_and_load(bundle.config, [&deferred] {
            for (DeferredService* service : deferred) {
                service->set_up();
            }
        });
        gtk_main();
    } catch (const std::exception& e) {
        panic(std::string("building the application failed: ") + e.what());
    }
    return 0;
}

} // namespace orvane
