#pragma once
// Handlers of registration, sign-in and the current user.
#include "accounts/account_service.h"

#include "http/request.h"
#include "http/response.h"

namespace orvane::service {

Response post_register(const Request& req, accounts::AccountService& accounts);
Response post_auth_token(const Request& req, accounts::AccountService& accounts);
Response get_auth_me(const Request& req, accounts::AccountService& accounts);

} // namespace orvane::service
