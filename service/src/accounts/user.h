#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::service::accounts {

struct User {
    std::int64_t id = 0;
    std::string email;
    std::optional<std::string> name;
    std::int64_t created_at = 0;
};

// A successful sign-in or registration: the new session token and its account.
struct SignedIn {
    std::string token;
    User user;
};

} // namespace orvane::service::accounts
