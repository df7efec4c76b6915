/*
 * Builds the candidate paths from the running executable's location and returns the first one that
 * is readable. If /proc/self/exe cannot be read there are no candidates, and both path and looked
 * come back empty.
 */
#include "shipped_files.h"

#include <unistd.h>

#include <system_error>
#include <vector>

// The installation's library folder for the shell's modules, relative to its prefix.
#ifndef ORVANE_MODULE_RELDIR
#define ORVANE_MODULE_RELDIR "lib/orvane"
#endif

namespace orvane {
namespace {

std::vector<std::filesystem::path> candidates(const std::filesystem::path& relative) {
    std::vector<std::filesystem::path> out;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto folder = executable.parent_path();
        out.push_back(folder / relative); // the build tree
        // With the default folder, /opt/x/bin/app looking for m.so tries /opt/x/bin/m.so, then
        // /opt/x/lib/orvane/m.so.
        out.push_back(folder.parent_path() / ORVANE_MODULE_RELDIR / relative);
    }
    return out;
}

} // namespace

ShippedFile find_shipped_file(const std::filesystem::path& relative) {
    ShippedFile found;
    for (auto& path : candidates(relative)) {
        if (::access(path.c_str(), R_OK) == 0) {
            found.path = std::move(path);
            return found;
        }
        found.looked += (found.looked.empty() ? "" : ", ") + path.string();
    }
    return found;
}

} // namespace orvane
