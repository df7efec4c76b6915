#pragma once
// The whole service: its database, domain services, market and HTTP server, wired together.
// Thread rule: run() blocks the calling thread; stop() may be called from any other thread.
#include "accounts/account_service.h"
#include "core/result.h"
#include "db/database.h"
#include "http/http_limits.h"
#include "http/http_server.h"
#include "http/list_routes.h"
#include "http/log_writer.h"
#include "http/router.h"
#include "http/routes.h"
#include "lists/holdings.h"
#include "lists/watchlists.h"
#include "market/market_source.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::service {

struct ServiceSettings {
    db::DatabaseTarget database;
    std::unique_ptr<market::MarketSource> market;
    std::optional<std::filesystem::path> downloads;
    accounts::AccountPolicy account_policy;
    ServerLimits server_limits;
    // Origins whose pages may call the service, beside the desktop shell's own.
    std::vector<std::string> allowed_origins;
    // Reverse proxies whose X-Forwarded-For names the client (--trust-forwarded-for).
    std::vector<AddressRange> trusted_proxies;
};

class Service {
  public:
    // Opens and migrates the database; throws db::StorageError when that fails.
    explicit Service(ServiceSettings settings);

    // Binds the listening socket; yields the port (the chosen one when 0 was asked for).
    Result<int> bind(const std::string& host, int port);
    // Serves until stop(); requests in flight are finished before it returns.
    void run();
    // Ends run(), whether it has started yet or not.
    void stop();

  private:
    db::Database m_database;
    std::unique_ptr<market::MarketSource> m_market;
    accounts::AccountService m_accounts;
    lists::Watchlists m_watchlists;
    lists::Holdings m_holdings;
    ListServices m_lists;
    RouteServices m_routes;
    LogWriter m_request_log; // declared before the server, so it outlives the server's threads
    Router m_router;
    HttpServer m_server;
};

} // namespace orvane::service
