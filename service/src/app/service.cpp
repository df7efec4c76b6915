/*
 * Builds the service as one object and passes bind, run and stop on to its HTTP server. The
 * constructor does all the wiring: database first, then the services on top of it, then the
 * server, and last the routes.
 */
#include "app/service.h"

#include <unistd.h>

namespace orvane::service {

namespace {

// As many hashes at once as the server has hashing threads.
accounts::AccountPolicy hashing_as_served(accounts::AccountPolicy policy,
                                          const ServerLimits& limits) {
    // Replaces whatever count the caller's policy came with.
    policy.max_concurrent_hashes = static_cast<int>(hashing_thread_count(limits.hashing_threads));
    return policy;
}

} // namespace

// Members are built in the order the header declares them, and later ones are given earlier ones,
// so reordering the declarations can pass on something not yet built. The market is dereferenced
// here and must not be null.
Service::Service(ServiceSettings settings)
    : m_database(settings.database), m_market(std::move(settings.market)),
      m_accounts(m_database, hashing_as_served(settings.account_policy, settings.server_limits)),
      m_watchlists(m_database),
      m_holdings(m_database), m_lists{m_accounts, m_watchlists, m_holdings},
      m_routes{m_accounts, m_lists, *m_market, std::move(settings.downloads)},
      m_request_log(STDERR_FILENO),
      m_server(m_router, m_request_log, settings.server_limits,
               RequestGuard(std::move(settings.allowed_origins)),
               ClientAddressRule(std::move(settings.trusted_proxies))) {
    // The router is still empty when the server is built; the routes go in here, before anyone can
    // call run.
    register_routes(m_router, m_routes);
}

Result<int> Service::bind(const std::string& host, int port) {
    return m_server.bind(host, port);
}

void Service::run() {
    m_server.run();
}

void Service::stop() {
    m_server.stop();
}

} // namespace orvane::service
