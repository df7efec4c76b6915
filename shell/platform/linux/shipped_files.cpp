#include "shipped_files.h"

#include <system_error>

// The installation's library folder for the shell's modules, relative to its prefix.
#ifndef ORVANE_MODULE_RELDIR
#define ORVANE_MODULE_RELDIR "lib/orvane"
#endif

namespace orvane {

std::vector<std::filesystem::path> shipped_file_candidates(const std::filesystem::path& relative) {
    std::vector<std::filesystem::path> out;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto folder = executable.parent_path();
        out.push_back(folder / relative); // the build tree
        out.push_back(folder.parent_path() / ORVANE_MODULE_RELDIR / relative);
    }
    return out;
}

} // namespace orvane
