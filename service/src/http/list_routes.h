#pragma once
// Handlers of the signed-in account's watchlist and portfolio holdings.
#include "accounts/account_service.h"
#include "lists/holdings.h"
#include "lists/watchlist.h"

#include <httplib.h>

namespace orvane::service {

struct ListServices {
    accounts::AccountService& accounts;
    lists::Watchlist& watchlist;
    lists::Holdings& holdings;
};

void get_watchlist_items(const httplib::Request& req, httplib::Response& res,
                         ListServices& services);
void post_watchlist_item(const httplib::Request& req, httplib::Response& res,
                         ListServices& services);
void delete_watchlist_item(const httplib::Request& req, httplib::Response& res,
                           ListServices& services);

void get_holdings(const httplib::Request& req, httplib::Response& res, ListServices& services);
void post_holding(const httplib::Request& req, httplib::Response& res, ListServices& services);
void delete_holding(const httplib::Request& req, httplib::Response& res, ListServices& services);

} // namespace orvane::service
