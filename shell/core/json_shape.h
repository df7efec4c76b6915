#pragma once
// A look at the shape of a JSON object's text before it is parsed: how deeply it nests and
// whether it names one of its own members twice. One linear scan that skips strings and
// never recurses. Pure; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct JsonShape {
    // Arrays and objects nest deeper than the limit given.
    bool too_deep = false;
    // The first name that the outermost object repeats among its members, decoded.
    std::optional<std::string> repeated_member;
};

// Text that is not valid JSON gives some shape; parsing it will refuse it all the same.
JsonShape scan_json_shape(std::string_view text, std::size_t max_nesting);

} // namespace orvane
