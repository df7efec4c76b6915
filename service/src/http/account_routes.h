#pragma once
// Handlers of registration, sign-in and the current user.
#include "accounts/account_service.h"

#include <httplib.h>

namespace orvane::service {

void post_register(const httplib::Request& req, httplib::Response& res,
                   accounts::AccountService& accounts);
void post_auth_token(const httplib::Request& req, httplib::Response& res,
                     accounts::AccountService& accounts);
void get_auth_me(const httplib::Request& req, httplib::Response& res,
                 accounts::AccountService& accounts);

} // namespace orvane::service
