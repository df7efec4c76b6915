#pragma once
// /downloads/<file>: the installer files of the --downloads folder. Only plain file names of
// regular files directly in that folder are served; a symbolic link, a folder or a device is
// not, so no request can reach outside it.
#include "http/request.h"
#include "http/response.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane::service {

// A name of letters, digits, '.', '-' and '_' that does not start with a dot.
bool is_plain_file_name(std::string_view name);

Response get_download(const Request& req, const std::optional<std::filesystem::path>& folder);

} // namespace orvane::service
