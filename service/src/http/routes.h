#pragma once
// Every route of the service, registered in one place.
#include "http/list_routes.h"
#include "http/router.h"
#include "market/market_source.h"

#include <filesystem>
#include <optional>

namespace orvane::service {

struct RouteServices {
    accounts::AccountService& accounts;
    ListServices& lists;
    market::MarketSource& market;
    std::optional<std::filesystem::path> downloads;
};

// The services must outlive the server.
void register_routes(Router& server, RouteServices& services);

} // namespace orvane::service
