#pragma once
// Hands a URL to the desktop's default handler for its scheme (GIO).
#include "core/result.h"

#include <string>
#include <variant>

namespace orvane {

Result<std::monostate> launch_with_default_handler(const std::string& url);

} // namespace orvane
