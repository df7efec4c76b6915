#pragma once
// Writes a file that did not exist, whole or not at all: the bytes go into a temporary
// file of the folder first, which is then linked under the first free name. An existing
// file is never replaced or touched. Any thread.
#include "result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace orvane {

// The name to try on the n-th attempt (n counts from 1).
using NameForAttempt = std::function<std::string(int n)>;

// Creates folder (and its parents) when missing, then writes bytes as the file
// folder/name_for(n) for the smallest n whose name is free, up to max_attempts.
// Answers the file's path.
Result<std::filesystem::path> write_new_file(const std::filesystem::path& folder,
                                             const NameForAttempt& name_for, std::string_view bytes,
                                             int max_attempts = 1000);

} // namespace orvane
