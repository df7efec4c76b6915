#pragma once
// The pieces every handler of an account's own data shares: the signed-in account, a
// required query parameter, and a result answered as one member of a JSON object.
#include "accounts/account_service.h"
#include "core/result.h"

#include "http/account_json.h"
#include "http/bearer_auth.h"
#include "http/error_reply.h"
#include "http/reply.h"
#include "http/request.h"
#include "http/response.h"

#include <cstdint>
#include <string>

namespace orvane::service {

// The handler's answer for the request's account, or a 401.
template <typename Body>
Response for_account(const Request& req, accounts::AccountService& accounts, Body body) {
    auto user = authenticate_request(req, accounts);
    if (!user)
        return reply_failure(user.error());
    return body(user->id);
}

template <typename T>
Response reply_result(int status, const char* member, const Result<T>& result) {
    if (!result)
        return reply_failure(result.error());
    return reply_json(status, {{member, to_json(result.value())}});
}

Result<std::string> required_param(const Request& req, const char* name);

// The path's first parameter as a positive id; anything else is the not-found text, since
// an id that is no id names nothing.
Result<std::int64_t> id_in_path(const Request& req, const char* not_found_text);

} // namespace orvane::service
