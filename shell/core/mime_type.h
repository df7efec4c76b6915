#pragma once
// MIME types as the WHATWG MIME Sniffing standard parses and writes them.
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The serialised form of a parsed MIME type ("type/subtype;name=value"): type, subtype
// and parameter names in lower case, invalid or repeated parameters dropped, values
// quoted where needed. Empty when text is not a MIME type.
std::optional<std::string> normalize_mime_type(std::string_view text);

} // namespace orvane
