/*
 * Rewrites a MIME type into one canonical spelling, so that equal types compare equal more often
 * as text. normalize_mime_type checks type and subtype first and returns nothing if either is no
 * token; after that it walks the parameters with one position, pos, and drops a bad parameter
 * without failing the whole. Names are lowered, values keep their case, and parameters keep their
 * order.
 */
#include "mime_type.h"

#include <cctype>
#include <set>

namespace orvane {
namespace {

bool is_http_whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_token_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos && u != 0;
}

bool is_token(std::string_view s) {
    for (char c : s)
        if (!is_token_char(c))
            return false;
    // Empty text is no token, which refuses "/html" and makes an empty parameter value come out
    // quoted.
    return !s.empty();
}

// Tab, space to "~", and every byte from 0x80.
bool is_quoted_string_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
}

std::string_view trim_whitespace(std::string_view s) {
    while (!s.empty() && is_http_whitespace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_http_whitespace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Reads a quoted string starting at the opening quote; pos ends after the closing quote
// (or at the end). Backslash escapes the next character.
std::string quoted_value(std::string_view s, std::size_t& pos) {
    std::string value;
    ++pos;
    while (pos < s.size()) {
        const char c = s[pos++];
        if (c == '"')
            break;
        if (c == '\\') {
            // A backslash with nothing after it stands for itself; a missing closing quote simply
            // ends the value with the text.
            if (pos >= s.size()) {
                value += '\\';
                break;
            }
            value += s[pos++];
        } else {
            value += c;
        }
    }
    return value;
}

void append_parameter_value(std::string& out, const std::string& value) {
    // Quotes are written only where needed: "utf-8" in quotes comes out bare, while a value with a
    // space, or an empty one, keeps them.
    if (is_token(value)) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

} // namespace

std::optional<std::string> normalize_mime_type(std::string_view text) {
    const std::string_view s = trim_whitespace(text);
    const auto slash = s.find('/');
    if (slash == std::string_view::npos || !is_token(s.substr(0, slash)))
        return std::nullopt;
    std::size_t pos = slash + 1;
    const auto subtype_end = std::min(s.find(';', pos), s.size());
    std::string_view subtype = s.substr(pos, subtype_end - pos);
    // Space is allowed only after the subtype: "text/html ;a=b" passes, "text/ html" does not.
    while (!subtype.empty() && is_http_whitespace(subtype.back()))
        subtype.remove_suffix(1);
    if (!is_token(subtype))
        return std::nullopt;
    std::string out = lower(s.substr(0, slash)) + "/" + lower(subtype);
    pos = subtype_end;

    std::set<std::string> seen;
    // At the top of each round pos stands on a semicolon, so every branch below must leave it on
    // the next one or at the end.
    while (pos < s.size()) {
        ++pos; // the ';'
        while (pos < s.size() && is_http_whitespace(s[pos]))
            ++pos;
        const auto name_end = std::min(s.find_first_of(";=", pos), s.size());
        const std::string name = lower(s.substr(pos, name_end - pos));
        pos = name_end;
        // A name without "=" is skipped, and pos stays on the semicolon for the next round.
        if (pos < s.size() && s[pos] == ';')
            continue;
        if (pos >= s.size())
            break;
        ++pos; // the '='
        std::string value;
        if (pos < s.size() && s[pos] == '"') {
            value = quoted_value(s, pos);
            // The quoted value is read first, so a semicolon inside it does not end the parameter;
            // text between the closing quote and the next semicolon is ignored.
            pos = std::min(s.find(';', pos), s.size());
        } else {
            const auto value_end = std::min(s.find(';', pos), s.size());
            std::string_view raw = s.substr(pos, value_end - pos);
            while (!raw.empty() && is_http_whitespace(raw.back()))
                raw.remove_suffix(1);
            pos = value_end;
            // A bare empty value drops the parameter, whereas a="" is kept.
            if (raw.empty())
                continue;
            value = raw;
        }
        bool valid_value = true;
        for (char c : value)
            valid_value = valid_value && is_quoted_string_char(c);
        // The first valid use of a name wins: "Text/HTML; Charset=UTF-8;charset=x" gives
        // "text/html;charset=UTF-8". The insert comes last so that an invalid value does not claim
        // the name.
        if (is_token(name) && valid_value && seen.insert(name).second) {
            out += ";" + name + "=";
            append_parameter_value(out, value);
        }
    }
    return out;
}

} // namespace orvane
