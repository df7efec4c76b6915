#pragma once
// The token of a request's "Authorization: Bearer <token>" header, and its account.
#include "accounts/account_service.h"

#include "http/request.h"

#include <string_view>

namespace orvane::service {

// The token text of the header; unauthorized ("Sign-in required") when there is none.
Result<std::string_view> bearer_token(const Request& req);

Result<accounts::User> authenticate_request(const Request& req, accounts::AccountService& accounts);

} // namespace orvane::service
