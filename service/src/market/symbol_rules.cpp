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

} // namespace orvane::service::market
