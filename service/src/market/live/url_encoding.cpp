/*
 * Escapes text byte by byte, so a multi-byte UTF-8 character becomes several escapes; a space,
 * 0x20, becomes %20.
 */
#include "market/live/url_encoding.h"

#include <cctype>

namespace orvane::service::market {

std::string url_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // As a signed char, a byte from 0x80 up could give kHex a negative index.
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

} // namespace orvane::service::market
