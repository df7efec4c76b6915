#include "http/bearer_auth.h"

namespace orvane::service {

Result<accounts::User> authenticate_request(const Request& req,
                                            accounts::AccountService& accounts) {
    constexpr std::string_view kScheme = "Bearer ";
    const auto header = req.headers.value("Authorization");
    if (header.size() <= kScheme.size() || !names_equal(header.substr(0, kScheme.size()), kScheme))
        return Error{ErrorCode::unauthorized, "Sign-in required"};
    return accounts.authenticate(header.substr(kScheme.size()));
}

} // namespace orvane::service
