#pragma once
// The standard reason phrase of an HTTP status code; empty for a code without one.
// Answers carry this phrase, never the one the server sent.
#include <string_view>

namespace orvane {

std::string_view status_text(int code);

} // namespace orvane
