#include "http/bearer_auth.h"

#include <strings.h>

namespace orvane::service {

Result<accounts::User> authenticate_request(const httplib::Request& req,
                                            accounts::AccountService& accounts) {
    constexpr std::string_view kScheme = "Bearer ";
    const auto header = req.get_header_value("Authorization");
    if (header.size() <= kScheme.size() ||
        strncasecmp(header.c_str(), kScheme.data(), kScheme.size()) != 0) {
        return Error{ErrorCode::unauthorized, "Sign-in required"};
    }
    return accounts.authenticate(std::string_view(header).substr(kScheme.size()));
}

} // namespace orvane::service
