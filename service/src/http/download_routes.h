#pragma once
// /downloads/<file>: the installer files of the --downloads folder. Only plain file names
// are served, so no request can reach outside that folder.
#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane::service {

// A name of letters, digits, '.', '-' and '_' that does not start with a dot.
bool is_plain_file_name(std::string_view name);

void get_download(const httplib::Request& req, httplib::Response& res,
                  const std::optional<std::filesystem::path>& folder);

} // namespace orvane::service
