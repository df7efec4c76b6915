#pragma once
// Handlers of registration, sign-in, sign-out and the current user.
#include "accounts/account_service.h"

#include "http/request.h"
#include "http/response.h"

namespace orvane::service {

Response post_register(const Request& req, accounts::AccountService& accounts);
Response post_auth_token(const Request& req, accounts::AccountService& accounts);
// Revokes the request's own bearer token: 204 without a body, or 401.
Response post_auth_signout(const Request& req, accounts::AccountService& accounts);
Response get_auth_me(const Request& req, accounts::AccountService& accounts);

} // namespace orvane::service
