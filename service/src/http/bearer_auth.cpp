/*
 * Takes the bearer token from the Authorization header and asks the account service whose it is.
 */
#include "http/bearer_auth.h"

namespace orvane::service {

Result<std::string_view> bearer_token(const Request& req) {
    constexpr std::string_view kScheme = "Bearer ";
    const auto header = req.headers.value("Authorization");
    // A header no longer than the 7-character scheme holds no token, so "Bearer " alone is refused
    // like a missing header.
    if (header.size() <= kScheme.size() || !names_equal(header.substr(0, kScheme.size()), kScheme))
        return Error{ErrorCode::unauthorized, "Sign-in required"};
    return header.substr(kScheme.size());
}

Result<accounts::User> authenticate_request(const Request& req,
                                            accounts::AccountService& accounts) {
    const auto token = bearer_token(req);
    if (!token)
        return token.error();
    return accounts.authenticate(token.value());
}

} // namespace orvane::service
