/*
 * Binds each account, list and download path to its handler, then lets the market module add its
 * own. Handlers are plain functions; the lambdas supply the service each one needs. Registration
 * order matters only where two patterns of the same method can match one path, as the first
 * registered wins.
 */
#include "http/routes.h"

#include "http/account_routes.h"
#include "http/download_routes.h"
#include "http/market_routes.h"
#include "http/watchlist_routes.h"

namespace orvane::service {

void register_routes(Router& server, RouteServices& services) {
    // The lambdas capture these references, which name the service objects themselves, so they
    // stay valid after this function returns.
    auto& accounts = services.accounts;
    auto& lists = services.lists;

    // Marks the two routes that take a password, registration and token; sign-out and the others
    // keep the defaults.
    const RouteOptions hashing{.hashes_passwords = true};
    server.post(
        "/api/register", [&accounts](const Request& req) { return post_register(req, accounts); },
        hashing);
    server.post(
        "/api/auth/token",
        [&accounts](const Request& req) { return post_auth_token(req, accounts); }, hashing);
    server.post("/api/auth/signout",
                [&accounts](const Request& req) { return post_auth_signout(req, accounts); });
    server.get("/api/auth/me",
               [&accounts](const Request& req) { return get_auth_me(req, accounts); });

    // The same three item handlers also serve "/api/watchlists/{id}/items" below. Here path_params
    // is empty and there it holds one entry, so a handler must check before calling path_param(0),
    // which throws when the entry is absent.
    server.get("/api/watchlist/items",
               [&lists](const Request& req) { return get_watchlist_items(req, lists); });
    server.post("/api/watchlist/items",
                [&lists](const Request& req) { return post_watchlist_item(req, lists); });
    server.del("/api/watchlist/items",
               [&lists](const Request& req) { return delete_watchlist_item(req, lists); });

    server.get("/api/watchlists",
               [&lists](const Request& req) { return get_watchlists(req, lists); });
    server.post("/api/watchlists",
                [&lists](const Request& req) { return post_watchlist(req, lists); });
    server.patch("/api/watchlists/{id}",
                 [&lists](const Request& req) { return patch_watchlist(req, lists); });
    server.del("/api/watchlists/{id}",
               [&lists](const Request& req) { return delete_watchlist(req, lists); });
    server.get("/api/watchlists/{id}/items",
               [&lists](const Request& req) { return get_watchlist_items(req, lists); });
    server.post("/api/watchlists/{id}/items",
                [&lists](const Request& req) { return post_watchlist_item(req, lists); });
    server.del("/api/watchlists/{id}/items",
               [&lists](const Request& req) { return delete_watchlist_item(req, lists); });

    server.get("/api/portfolio/holdings",
               [&lists](const Request& req) { return get_holdings(req, lists); });
    server.post("/api/portfolio/holdings",
                [&lists](const Request& req) { return post_holding(req, lists); });
    server.del("/api/portfolio/holdings",
               [&lists](const Request& req) { return delete_holding(req, lists); });
    // A batch carries many holdings in one body, hence its own size limit. It also raises the
    // router's max_body_bytes() if it exceeds the default.
    server.post("/api/portfolio/holdings/batch",
                [&lists](const Request& req) { return post_holdings_batch(req, lists); },
                {.max_body_bytes = kMaxBatchRequestBodyBytes});
    // No clash with "/batch" above: that route is a POST, this one a PATCH.
    server.patch("/api/portfolio/holdings/{id}",
                 [&lists](const Request& req) { return patch_holding(req, lists); });

    // This lambda captures services itself, so the RouteServices struct must live as long as the
    // router, not just the objects it refers to. {file} takes a single segment, so the name holds
    // no '/'.
    server.get("/downloads/{file}",
               [&services](const Request& req) { return get_download(req, services.downloads); });

    // Comes last, so on an equal method and path the routes above would win.
    register_market_routes(server, services.market);
}

} // namespace orvane::service
