#include "app/service.h"

#include "http/server_policy.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace orvane::service {

Service::Service(ServiceSettings settings)
    : m_database(settings.database_file), m_market(std::move(settings.market)),
      m_accounts(m_database, settings.account_policy), m_watchlist(m_database),
      m_holdings(m_database), m_lists{m_accounts, m_watchlist, m_holdings},
      m_routes{m_accounts, m_lists, *m_market, std::move(settings.downloads)},
      m_request_log(STDERR_FILENO) {
    apply_server_policy(m_server, m_request_log);
    register_routes(m_server, m_routes);
}

Result<int> Service::bind(const std::string& host, int port) {
    errno = 0;
    const int bound = port == 0 ? m_server.bind_to_any_port(host)
                                : (m_server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        const std::string reason =
            errno == EADDRINUSE || errno == 0
                ? "the port is already in use or the address is not available"
                : std::strerror(errno);
        return Error{ErrorCode::unavailable,
                     "cannot listen on " + host + ":" + std::to_string(port) + ": " + reason};
    }
    if (!m_server.widen_listen_queue()) {
        return Error{ErrorCode::unavailable,
                     std::string("cannot size the listen queue: ") + std::strerror(errno)};
    }
    return bound;
}

void Service::run() {
    m_server.listen_after_bind();
    m_run_ended = true;
}

void Service::stop() {
    // httplib ignores a stop that comes before it runs, and must be stopped only once.
    while (!m_server.is_running() && !m_run_ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (m_server.is_running())
        m_server.stop();
}

} // namespace orvane::service
