/*
 * Takes an flock on launch.lock that lasts as long as its descriptor is open. try_take tells three
 * outcomes apart: a lock object, an empty optional when the lock is held elsewhere, and an error.
 * A move leaves -1 behind, so a descriptor has one owner to close it.
 */
#include "launch_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace orvane {

Result<std::optional<LaunchLock>> LaunchLock::try_take(const std::filesystem::path& data_dir) {
    std::error_code ec;
    // Permissions are narrowed only on a folder made here. A failure in this block is not reported
    // itself; an unusable folder shows up in open below.
    if (!std::filesystem::exists(data_dir, ec) &&
        std::filesystem::create_directories(data_dir, ec)) {
        std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, ec);
    }
    const std::filesystem::path file = data_dir / "launch.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return make_error(file.string() + ": " + std::strerror(errno));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return std::optional<LaunchLock>();
        }
        return make_error(file.string() + ": " + std::strerror(error));
    }
    return std::optional<LaunchLock>(LaunchLock(fd));
}

LaunchLock::~LaunchLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

LaunchLock::LaunchLock(LaunchLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

LaunchLock& LaunchLock::operator=(LaunchLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released before the other one is taken over.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

} // namespace orvane
