/*
 * Serialises a JSON tree by recursive descent, appending to one string without whitespace. Objects
 * and arrays are walked here so that each float inside them reaches append_json_number, while
 * other leaves and member names go through the library's dump. The percent conversion stands apart
 * and edits the decimal text of a number.
 */
#include "market/json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace orvane::service::market {
namespace {

void append_text(std::string& out, const nlohmann::json& text) {
    // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw.
    out += text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void append_value(std::string& out, const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            append_text(out, nlohmann::json(name));
            out += ':';
            append_value(out, member);
        }
        out += '}';
        return;
    }
    case nlohmann::json::value_t::array: {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ',';
            append_value(out, value[i]);
        }
        out += ']';
        return;
    }
    case nlohmann::json::value_t::number_float:
        append_json_number(out, value.get<double>());
        return;
    default:
        append_text(out, value); // strings, integers, booleans and null
        return;
    }
}

} // namespace

void append_json_number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The longest shortest-form double takes 24 characters, as in -1.7976931348623157e+308, so 32
    // suffice.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

std::string json_text(const nlohmann::json& value) {
    std::string out;
    append_value(out, value);
    return out;
}

double percent_to_fraction(double percent) {
    if (!std::isfinite(percent))
        return percent;
    std::array<char, 48> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + 32, percent);
    std::string_view shortest(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    int exponent = 0;
    if (const auto e = shortest.find('e'); e != std::string_view::npos) {
        // from_chars rejects a leading plus, so it is skipped: 1e+20 yields exponent 20.
        std::from_chars(shortest.data() + e + 1 + (shortest[e + 1] == '+'),
                        shortest.data() + shortest.size(), exponent);
        shortest = shortest.substr(0, e);
    }
    std::string shifted(shortest);
    shifted += 'e';
    // Lowering the exponent by two divides by 100 exactly: 12.5 becomes 12.5e-2, and 1e+20 becomes
    // 1e18.
    shifted += std::to_string(exponent - 2);
    // This quotient stands if the parse below is out of range, since from_chars then leaves its
    // target unchanged.
    double fraction = percent / 100;
    std::from_chars(shifted.data(), shifted.data() + shifted.size(), fraction);
    return fraction;
}

} // namespace orvane::service::market
