#pragma once
// Where exports go: the desktop's download folder as the XDG user-dirs file names it
// (XDG_DOWNLOAD_DIR in $XDG_CONFIG_HOME/user-dirs.dirs), else ~/Downloads. Pure; any
// thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// user_dirs: the text of user-dirs.dirs, when there is one. A line the format does not
// allow (a path neither absolute nor under $HOME) counts as none.
std::filesystem::path download_folder(const std::optional<std::string>& user_dirs,
                                      const std::filesystem::path& home);

// path as a person reads it: "~/…" for a path inside home, else the path itself.
std::string shown_path(const std::filesystem::path& path, const std::filesystem::path& home);

} // namespace orvane
