/*
 * Reads user-dirs.dirs whole and leaves the choice of folder to download_folder; a file that
 * cannot be opened is passed on as nullopt, not as an empty text.
 */
#include "download_folder_finder.h"

#include "core/download_folder.h"

#include <glib.h>

#include <fstream>
#include <sstream>

namespace orvane {

ExportFolder find_download_folder() {
    const std::filesystem::path home = std::filesystem::absolute(g_get_home_dir());
    std::optional<std::string> user_dirs;
    std::ifstream file(std::filesystem::path(g_get_user_config_dir()) / "user-dirs.dirs");
    if (file) {
        std::stringstream text;
        text << file.rdbuf();
        user_dirs = text.str();
    }
    return {std::filesystem::absolute(download_folder(user_dirs, home)), home};
}

} // namespace orvane
