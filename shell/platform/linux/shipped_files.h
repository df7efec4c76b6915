#pragma once
// Where the shell finds the modules it ships: beside the executable in a build tree, else in
// the installation's library folder, relative to its prefix (the folder above the
// executable's), so a package unpacked anywhere finds them. Never from the environment.
#include <filesystem>
#include <vector>

namespace orvane {

// The places to look for relative (a file name, or a folder and file), in order.
std::vector<std::filesystem::path> shipped_file_candidates(const std::filesystem::path& relative);

} // namespace orvane
