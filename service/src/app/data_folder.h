#pragma once
// The folder that holds the account database.
#include "core/result.h"

#include <filesystem>

namespace orvane::service {

// Creates the folder when missing (readable by its owner only) and proves it writable;
// yields the database file inside it.
Result<std::filesystem::path> prepare_data_folder(const std::filesystem::path& folder);

} // namespace orvane::service
