#pragma once
// The local market-data service that the shell starts for itself when its service origin
// is on the loopback host and nothing answers there. Owned by the main thread for the life
// of the window; the service it started is stopped, by process id, when it is destroyed.
#include "core/local_service_plan.h"
#include "core/shell_config.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class LocalService {
  public:
    // Looks for a service at the configured origin and starts one when none answers.
    // Returns at once after starting it; wait_until_ready() waits for it to answer.
    LocalService(const ShellConfig& config, const EnvLookup& env);
    ~LocalService();

    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // Waits at most kServiceReadyTimeout for a service this shell started to answer; says on
    // standard error why when it does not. Lets a waiting second shell probe again.
    void wait_until_ready();

    // From now on (on the GLib main loop) starts the service again whenever none answers,
    // until kMaxFailedStarts services in a row have exited without answering.
    void watch();

  private:
    void start();
    void stop();
    void release_lock();
    bool watch_tick();

    std::string m_origin;
    std::optional<LoopbackAddress> m_address;
    std::vector<std::string> m_command; // empty: nothing to start
    std::filesystem::path m_data_dir;
    pid_t m_pid = -1;
    bool m_answered = false; // the service this shell started has answered
    int m_failed_starts = 0; // in a row, exited before they answered
    int m_lock_fd = -1;
    unsigned m_watch_source = 0;
};

} // namespace orvane
