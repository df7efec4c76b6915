#pragma once
// The account behind a request's "Authorization: Bearer <token>" header.
#include "accounts/account_service.h"

#include "http/request.h"

namespace orvane::service {

Result<accounts::User> authenticate_request(const Request& req, accounts::AccountService& accounts);

} // namespace orvane::service
