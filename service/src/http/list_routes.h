#pragma once
// Handlers of the signed-in account's portfolio holdings, and the services behind every
// handler of the account's lists (the watchlists' handlers are in watchlist_routes.h).
#include "accounts/account_service.h"
#include "lists/holdings.h"
#include "lists/watchlists.h"

#include "http/request.h"
#include "http/response.h"

namespace orvane::service {

struct ListServices {
    accounts::AccountService& accounts;
    lists::Watchlists& watchlists;
    lists::Holdings& holdings;
};

Response get_holdings(const Request& req, ListServices& services);
Response post_holding(const Request& req, ListServices& services);
Response delete_holding(const Request& req, ListServices& services);
// PATCH /api/portfolio/holdings/{id}: new shares, cost basis, purchase time and notes.
Response patch_holding(const Request& req, ListServices& services);
// POST /api/portfolio/holdings/batch: {"holdings": [...]}, stored all together or not at all.
Response post_holdings_batch(const Request& req, ListServices& services);

} // namespace orvane::service
