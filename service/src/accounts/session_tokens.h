#pragma once
// Session tokens: 32 random bytes, given to the client as base64url text. Only a SHA-256
// hash of a token is ever stored, so the database alone cannot sign anyone in.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::service::accounts {

using TokenHash = std::array<unsigned char, 32>;

struct IssuedToken {
    std::string text;
    TokenHash hash;
};

IssuedToken issue_token();

// The hash of a presented token, or nothing when the text cannot be a token of ours.
std::optional<TokenHash> hash_presented_token(std::string_view text);

} // namespace orvane::service::accounts
