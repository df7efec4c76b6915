#pragma once
// Content types of served files: recognised from the leading bytes first, then from the
// requested path's extension.
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The type that the content's leading bytes identify (HTML, XML, PDF, common images);
// empty when they identify none or only plain text.
std::optional<std::string> sniff_content_type(std::string_view content);

// ".html" "text/html", ".js" "text/javascript", ".css" "text/css", ".svg" "image/svg+xml";
// every other extension (or none) "text/html".
std::string type_for_extension(std::string_view path);

// Sniffing first, except for a path ending in ".svg"; then the extension.
std::string content_type_for(std::string_view requested_path, std::string_view content);

} // namespace orvane
