#pragma once
// The launch lock in the local service's data folder (launch.lock, an flock): the shell that
// holds it is the one that may start a service there, so that shells started together run
// one service. Move-only; the lock goes with the descriptor, which is close-on-exec, so a
// service started meanwhile never holds it.
// Thread rule: used by one thread at a time.
#include "core/result.h"

#include <filesystem>
#include <optional>

namespace orvane {

class LaunchLock {
  public:
    // Takes the lock without waiting, making the folder (private: it holds the account
    // database) when it is missing. Nothing when another process holds it; an error when
    // the lock file cannot be opened.
    static Result<std::optional<LaunchLock>> try_take(const std::filesystem::path& data_dir);

    ~LaunchLock();
    LaunchLock(LaunchLock&& other) noexcept;
    LaunchLock& operator=(LaunchLock&& other) noexcept;
    LaunchLock(const LaunchLock&) = delete;
    LaunchLock& operator=(const LaunchLock&) = delete;

  private:
    explicit LaunchLock(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace orvane
