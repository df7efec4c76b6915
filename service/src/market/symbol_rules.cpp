/*
 * Checks, upper-cases and splits symbol text byte by byte, independent of the locale and without
 * shared state.
 */
#include "market/symbol_rules.h"

namespace orvane::service::market {

bool is_symbol_shaped(std::string_view text) {
    if (text.empty() || text.size() > kMaxSymbolLength)
        return false;
    for (char ch : text) {
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                        (ch >= '0' && ch <= '9') || ch == '^' || ch == '=' || ch == '.' ||
                        ch == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

// Pieces are not trimmed and duplicates stay: "AAPL,,MSFT, IBM" gives AAPL and MSFT, since the
// empty piece and the one with a leading space fail the shape check.
std::vector<std::string> symbols_in_list(std::string_view list) {
    std::vector<std::string> symbols;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const auto piece = list.substr(0, comma);
        if (is_symbol_shaped(piece))
            symbols.emplace_back(piece);
        // Without this exit, npos + 1 would wrap to 0, remove nothing and loop forever.
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return symbols;
}

} // namespace orvane::service::market
