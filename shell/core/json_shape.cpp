#include "json_shape.h"

#include <nlohmann/json.hpp>

#include <unordered_set>

namespace orvane {
namespace {

bool is_json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The index of the quote that closes the string opening at text[open], or npos.
std::size_t string_end(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return std::string_view::npos;
}

// The text a quoted JSON string stands for; escapes count, so "o\u0070" is "op".
std::optional<std::string> decoded(std::string_view quoted) {
    if (quoted.find('\\') == std::string_view::npos)
        return std::string(quoted.substr(1, quoted.size() - 2));
    const auto value = nlohmann::json::parse(quoted, nullptr, /*allow_exceptions=*/false);
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

} // namespace

JsonShape scan_json_shape(std::string_view text, std::size_t max_nesting) {
    JsonShape shape;
    std::unordered_set<std::string> names;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t end = string_end(text, i);
            if (end == std::string_view::npos)
                return shape;
            // A string directly inside the outermost object that a colon follows names a
            // member of it.
            std::size_t next = end + 1;
            while (next < text.size() && is_json_space(text[next]))
                ++next;
            if (depth == 1 && !shape.repeated_member && next < text.size() && text[next] == ':') {
                auto name = decoded(text.substr(i, end - i + 1));
                if (name && !names.insert(*name).second)
                    shape.repeated_member = std::move(name);
            }
            i = end;
        } else if (c == '[' || c == '{') {
            if (++depth > max_nesting) {
                shape.too_deep = true;
                return shape;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return shape;
}

} // namespace orvane
