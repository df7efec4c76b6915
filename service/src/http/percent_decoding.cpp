/*
 * Turns percent-encoded request text into plain bytes and splits a query string into name and
 * value pairs. parse_query cuts at the raw '&' and '=' first and decodes each piece afterwards, so
 * an encoded %26 or %3D inside a value stays part of that value.
 */
#include "http/percent_decoding.h"

namespace orvane::service {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: a '%' as last or next-to-last character fails this
        // test and is copied as it stands.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%41" gives 4 * 16 + 1 = 65, 'A'. Output is not scanned again, so "%2541"
                // becomes "%41".
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plus_is_space && c == '+' ? ' ' : c);
    }
    return out;
}

QueryParams parse_query(std::string_view query) {
    QueryParams params;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto piece = query.substr(0, amp);
        const auto equals = piece.find('=');
        const auto name = piece.substr(0, equals);
        if (!name.empty())
            params.emplace_back(percent_decode(name, true),
                                equals == std::string_view::npos
                                    ? std::string()
                                    : percent_decode(piece.substr(equals + 1), true));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return params;
}

} // namespace orvane::service
