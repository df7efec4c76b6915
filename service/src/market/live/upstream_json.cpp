/*
 * Screens and parses an upstream body, then gives typed access to its members.
 * parse_upstream_json() checks the nesting on the raw text before the parser runs. The readers all
 * go through member(), so a missing name, a wrong type or a parent that is no object gives
 * nullptr, nullopt or an empty string, not an exception. Returned pointers lead into the caller's
 * document and last only as long as it does.
 */
#include "market/live/upstream_json.h"

#include <cmath>

namespace orvane::service::market {
namespace {

// Deepest nesting of arrays and objects, counted outside strings; stops past the limit.
bool nesting_within(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (in_string) {
            // Skips the escaped character, so an escaped quote does not end the string.
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                in_string = false;
        } else if (ch == '"') {
            in_string = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > max_depth)
                return false;
        } else if (ch == ']' || ch == '}') {
            // May drop below zero on unbalanced text, which the parser then rejects.
            --depth;
        }
    }
    return true;
}

const nlohmann::json* member(const nlohmann::json& value, std::string_view name) {
    if (!value.is_object())
        return nullptr;
    const auto found = value.find(name);
    return found == value.end() ? nullptr : &*found;
}

std::optional<double> finite(const nlohmann::json& value) {
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

} // namespace

std::optional<nlohmann::json> parse_upstream_json(std::string_view body, int max_depth) {
    if (!nesting_within(body, max_depth))
        return std::nullopt;
    auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

const nlohmann::json* object_member(const nlohmann::json& value, std::string_view name) {
    const auto* found = member(value, name);
    return found && found->is_object() ? found : nullptr;
}

const nlohmann::json* array_member(const nlohmann::json& value, std::string_view name) {
    const auto* found = member(value, name);
    return found && found->is_array() ? found : nullptr;
}

std::optional<double> number_member(const nlohmann::json& value, std::string_view name) {
    const auto* found = member(value, name);
    if (!found)
        return std::nullopt;
    // {"raw": 12.5, "fmt": "12.50"} gives 12.5. A raw that is not a number gives nullopt.
    if (const auto* raw = member(*found, "raw"))
        return finite(*raw);
    return finite(*found);
}

std::string text_member(const nlohmann::json& value, std::string_view name) {
    const auto* found = member(value, name);
    return found && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<std::int64_t> seconds_member(const nlohmann::json& value, std::string_view name) {
    const auto number = number_member(value, name);
    // The range check comes before the cast, since converting a double that does not fit an int64
    // is undefined.
    if (!number || *number < 0 || *number > 1e15)
        return std::nullopt;
    // 1700000000000 is above 1e11 and becomes 1700000000; 1700000000 stays as it is.
    const double seconds = *number > 1e11 ? *number / 1000 : *number;
    return static_cast<std::int64_t>(seconds);
}

} // namespace orvane::service::market
