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

} // namespace orvane::service::market
