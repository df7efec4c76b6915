#pragma once
// Handlers of the signed-in account's watchlists: the lists themselves under
// /api/watchlists[/{id}], and the symbols of one under /api/watchlists/{id}/items or, for
// the default list, /api/watchlist/items.
#include "http/list_routes.h"

namespace orvane::service {

Response get_watchlists(const Request& req, ListServices& services);
// {"name": ...}: a new list at the end.
Response post_watchlist(const Request& req, ListServices& services);
// {"name"?: ..., "position"?: N}: a rename, a move, or both.
Response patch_watchlist(const Request& req, ListServices& services);
Response delete_watchlist(const Request& req, ListServices& services);

// The list of the path's {id}, or the default list on a path without one.
Response get_watchlist_items(const Request& req, ListServices& services);
Response post_watchlist_item(const Request& req, ListServices& services);
Response delete_watchlist_item(const Request& req, ListServices& services);

} // namespace orvane::service
