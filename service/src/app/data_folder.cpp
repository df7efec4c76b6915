/*
 * Makes sure the data folder exists and can be written to, then names the database file in it
 * without creating that file.
 */
#include "app/data_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::service {

Result<std::filesystem::path> prepare_data_folder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const auto fail = [&](const std::string& reason) {
        return Error{ErrorCode::unavailable,
                     "cannot use data folder " + folder.string() + ": " + reason};
    };
    std::error_code error;
    if (!fs::exists(folder, error)) {
        fs::create_directories(folder, error);
        if (error)
            return fail(error.message());
        // Reached only for a folder created just now; one that already existed keeps the
        // permissions its owner gave it.
        fs::permissions(folder, fs::perms::owner_all, error);
    }
    if (!fs::is_directory(folder, error))
        return fail("not a folder");

    // Writing a file is the only sure test: permission bits lie for root and read-only mounts.
    const auto probe = folder / ".write-probe";
    // Without O_EXCL, a probe left behind by an interrupted start is simply opened again instead
    // of failing this one.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(std::strerror(errno));
    ::close(fd);
    fs::remove(probe, error);
    return folder / "orvane.db";
}

} // namespace orvane::service
