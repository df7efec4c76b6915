/*
 * Makes session tokens and turns the text a client presents into the hash that identifies its
 * session. issue_token hashes the encoded text rather than the random bytes, so
 * hash_presented_token can hash what it receives without decoding it. Both go through sha256 and
 * must keep doing so, or issued tokens would no longer match.
 */
#include "accounts/session_tokens.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

namespace orvane::service::accounts {

namespace {

constexpr std::size_t kTokenBytes = 32;
constexpr int kEncoding = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
// 256 bits at 6 bits a character: 42 full characters, and a 43rd for the last 4 bits.
constexpr std::size_t kTokenChars = 43; // base64url of 32 bytes without padding

TokenHash sha256(std::string_view text) {
    TokenHash digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()),
                       text.size());
    return digest;
}

} // namespace

IssuedToken issue_token() {
    unsigned char random[kTokenBytes];
    randombytes_buf(random, sizeof random);
    char encoded[sodium_base64_ENCODED_LEN(kTokenBytes, kEncoding)];
    sodium_bin2base64(encoded, sizeof encoded, random, sizeof random, kEncoding);
    sodium_memzero(random, sizeof random);
    IssuedToken token{std::string(encoded), {}};
    token.hash = sha256(token.text);
    return token;
}

std::optional<TokenHash> hash_presented_token(std::string_view text) {
    const bool shaped =
        text.size() == kTokenChars && std::all_of(text.begin(), text.end(), [](char c) {
            // The cast matters: isalnum is undefined for a negative char, which bytes above 127
            // can be.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
    if (!shaped)
        return std::nullopt;
    return sha256(text);
}

} // namespace orvane::service::accounts
