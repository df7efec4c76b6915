#pragma once
// Hands a URL to the desktop's default handler for its scheme, and shows a file in the
// desktop's file manager (GIO).
#include "core/result.h"

#include <string>
#include <variant>

namespace orvane {

Result<std::monostate> launch_with_default_handler(const std::string& url);

// Shows the file at path selected in its folder: the file manager's ShowItems over
// D-Bus, else the folder opened with its default handler. Blocks; for a worker thread.
Result<std::monostate> reveal_in_file_manager(const std::string& path);

} // namespace orvane
