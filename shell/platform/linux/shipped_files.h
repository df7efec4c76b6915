#pragma once
// Where the shell finds the modules it ships: beside the executable in a build tree, else in
// the installation's library folder, relative to its prefix (the folder above the
// executable's), so a package unpacked anywhere finds them. Never from the environment.
#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

struct ShippedFile {
    std::optional<std::filesystem::path> path; // the first readable place, if any
    std::string looked;                        // the places looked at before it, joined by ", "
};

// Looks for relative (a file name, or a folder and file) in those places, in order.
ShippedFile find_shipped_file(const std::filesystem::path& relative);

} // namespace orvane
