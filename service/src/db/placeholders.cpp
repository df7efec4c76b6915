/*
 * Rewrites parameter marks in a single pass, copying quoted parts and -- comments whole so that a
 * '?' inside them is never seen as a mark. For example, a = ? AND b = '?' AND c = ? becomes a = $1
 * AND b = '?' AND c = $2.
 */
#include "db/placeholders.h"

#include <cctype>

namespace orvane::service::db {

namespace {

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The end of the quoted part that starts at `start` (a doubled quote stays inside it).
std::size_t end_of_quoted(std::string_view sql, std::size_t start) {
    const char quote = sql[start];
    std::size_t at = start + 1;
    while (at < sql.size()) {
        if (sql[at] == quote) {
            // In 'it''s' the quotes at 3 and 4 are skipped as a pair and the one at 6 closes,
            // giving 7. A quote left open runs to the end of the text.
            if (at + 1 < sql.size() && sql[at + 1] == quote) {
                at += 2;
                continue;
            }
            return at + 1;
        }
        ++at;
    }
    return sql.size();
}

} // namespace

std::string to_numbered_parameters(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 8);
    int next = 0;
    std::size_t at = 0;
    while (at < sql.size()) {
        const char c = sql[at];
        if (c == '\'' || c == '"') {
            const auto end = end_of_quoted(sql, at);
            out.append(sql.substr(at, end - at));
            at = end;
        } else if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
            // The newline is left for the next round, which copies it as an ordinary character.
            const auto end = sql.find('\n', at);
            const auto stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(at, stop - at));
            at = stop;
        } else if (c == '?') {
            ++at;
            const auto digits = at;
            while (at < sql.size() && is_digit(sql[at]))
                ++at;
            out += '$';
            // A mark with digits keeps its number, so ?2 becomes $2 wherever it stands.
            if (at > digits)
                out.append(sql.substr(digits, at - digits));
            else
                out += std::to_string(++next);
        } else {
            out += c;
            ++at;
        }
    }
    return out;
}

} // namespace orvane::service::db
