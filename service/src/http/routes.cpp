#include "http/routes.h"

#include "http/account_routes.h"
#include "http/download_routes.h"
#include "http/market_routes.h"

namespace orvane::service {

void register_routes(Router& server, RouteServices& services) {
    using Req = const httplib::Request&;
    using Res = httplib::Response&;
    auto& accounts = services.accounts;
    auto& lists = services.lists;

    server.Post("/api/register",
                [&accounts](Req req, Res res) { post_register(req, res, accounts); });
    server.Post("/api/auth/token",
                [&accounts](Req req, Res res) { post_auth_token(req, res, accounts); });
    server.Get("/api/auth/me", [&accounts](Req req, Res res) { get_auth_me(req, res, accounts); });

    server.Get("/api/watchlist/items",
               [&lists](Req req, Res res) { get_watchlist_items(req, res, lists); });
    server.Post("/api/watchlist/items",
                [&lists](Req req, Res res) { post_watchlist_item(req, res, lists); });
    server.Delete("/api/watchlist/items",
                  [&lists](Req req, Res res) { delete_watchlist_item(req, res, lists); });

    server.Get("/api/portfolio/holdings",
               [&lists](Req req, Res res) { get_holdings(req, res, lists); });
    server.Post("/api/portfolio/holdings",
                [&lists](Req req, Res res) { post_holding(req, res, lists); });
    server.Delete("/api/portfolio/holdings",
                  [&lists](Req req, Res res) { delete_holding(req, res, lists); });

    server.Get(R"(/downloads/([^/]+))",
               [&services](Req req, Res res) { get_download(req, res, services.downloads); });

    register_market_routes(server, services.market);
}

} // namespace orvane::service
