#pragma once
// Reading typed arguments of a bridge call, with errors that name the operation.
#include "result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

inline Result<std::string> required_string(const nlohmann::json& args, std::string_view key,
                                           std::string_view op) {
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string()) {
        return make_error(std::string(op) + ": '" + std::string(key) + "' must be a string");
    }
    return it->get<std::string>();
}

// Absent or null gives an empty optional; any other non-string is an error.
inline Result<std::optional<std::string>>
optional_string(const nlohmann::json& args, std::string_view key, std::string_view op) {
    const auto it = args.find(key);
    if (it == args.end() || it->is_null()) {
        return std::optional<std::string>{};
    }
    if (!it->is_string()) {
        return make_error(std::string(op) + ": '" + std::string(key) + "' must be a string");
    }
    return std::optional<std::string>{it->get<std::string>()};
}

} // namespace orvane
