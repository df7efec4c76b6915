// orvane-service: parses the command line, prepares the data folder and serves until
// SIGTERM or SIGINT, after which the requests in flight finish and the database closes.
#include "app/data_folder.h"
#include "app/service.h"
#include "cli/options.h"
#include "db/connection.h"
#include "market/live/live_market.h"
#include "market/market_source.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

using namespace orvane::service;

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

int fail(const std::string& message, int code) {
    std::cerr << "orvane-service: " << message << '\n';
    return code;
}

// Each open connection holds a descriptor: take the whole of the hard limit, so that the
// connection cap rather than the default soft limit of 1024 decides how many stay open.
void raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The demo market unless --market live asks for the upstream one.
std::unique_ptr<market::MarketSource> make_market(const cli::Options& options) {
    if (options.market != "live")
        return market::make_demo_market();
    market::LiveSettings settings;
    settings.upstream_bases = options.upstream_bases;
    if (!options.upstream_user_agent.empty())
        settings.session.user_agent = options.upstream_user_agent;
    settings.allow_private_article_hosts = options.allow_private_article_hosts;
    return market::make_live_market(std::move(settings));
}

// The database of --database, or the file orvane.db in the data folder; a file's folder is
// created when missing and proved writable.
Result<db::DatabaseTarget> database_target(const cli::Options& options) {
    if (options.database && options.database->dialect == db::Dialect::postgresql)
        return *options.database;
    if (!options.database) {
        auto file = prepare_data_folder(options.data_dir);
        if (!file)
            return file.error();
        return db::DatabaseTarget::sqlite(file.value());
    }
    const auto& file = options.database->file;
    if (auto folder = prepare_data_folder(file.has_parent_path() ? file.parent_path() : ".");
        !folder)
        return folder.error();
    return *options.database;
}

int serve(const cli::Options& options) {
    raise_descriptor_limit();
    auto database = database_target(options);
    if (!database)
        return fail(database.error().message, kExitFailure);
    std::error_code error;
    if (options.downloads && !std::filesystem::is_directory(*options.downloads, error))
        std::cerr << "orvane-service: warning: downloads folder " << options.downloads->string()
                  << " does not exist; /downloads/ answers 404\n";

    // Block the stop signals in every thread; one thread waits for them with sigwait.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    std::unique_ptr<Service> service;
    try {
        ServerLimits limits;
        limits.max_connections = options.max_connections;
        limits.max_connections_per_address = options.max_connections_per_address;
        // The live market's read routes wait on upstream hosts.
        limits.reads_may_block = options.market == "live";
        service = std::make_unique<Service>(ServiceSettings{database.value(),
                                                            make_market(options),
                                                            options.downloads,
                                                            {},
                                                            limits,
                                                            options.allowed_origins,
                                                            options.trusted_proxies});
    } catch (const db::StorageError& storage) {
        return fail(std::string("cannot open the database: ") + storage.what(), kExitFailure);
    }
    auto port = service->bind(options.host, options.port);
    if (!port)
        return fail(port.error().message, kExitFailure);

    std::atomic<bool> stopping = false;
    std::thread signal_waiter([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        if (!stopping.exchange(true))
            std::cerr << "orvane-service: " << (signal_number == SIGINT ? "SIGINT" : "SIGTERM")
                      << ", finishing requests in flight\n";
        service->stop();
    });

    std::cerr << "orvane-service " ORVANE_VERSION " listening on http://" << options.host << ':'
              << port.value() << " (market " << options.market << ", data " << database->shown()
              << ")" << std::endl;
    service->run();

    if (!stopping.exchange(true))
        pthread_kill(signal_waiter.native_handle(), SIGTERM);
    signal_waiter.join();
    service.reset(); // closes the database connections
    std::cerr << "orvane-service: stopped\n";
    return EXIT_SUCCESS;
}

} // namespace

// Each thread that allocates would otherwise get an arena of its own (up to eight per core),
// and freed memory in one is not reused by the others: parsed pages left the process far
// above the cache's bound. A few arenas serve the service's threads well enough.
constexpr int kMallocArenas = 2;

int main(int argc, char** argv) {
    mallopt(M_ARENA_MAX, kMallocArenas);
    std::vector<std::string_view> args(argv + 1, argv + argc);
    auto line = cli::parse_command_line(
        args, {environment_value("XDG_DATA_HOME"), environment_value("HOME")});
    if (!line) {
        return fail(line.error().message + "\n" + cli::usage_text(), kExitUsage);
    }
    switch (line->command) {
    case cli::Command::help:
        std::cout << cli::usage_text();
        return EXIT_SUCCESS;
    case cli::Command::version:
        std::cout << "orvane-service " ORVANE_VERSION "\n";
        return EXIT_SUCCESS;
    case cli::Command::run:
        break;
    }
    try {
        return serve(line->options);
    } catch (const std::exception& error) {
        return fail(error.what(), kExitFailure);
    }
}
