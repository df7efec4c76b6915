#pragma once
// A process the shell started, owned until it has been reaped: until then its id names it,
// so a signal sent through it never reaches another process. The process gets SIGTERM when
// the thread that started it ends (PR_SET_PDEATHSIG follows the thread, not the process),
// so even a killed shell takes it along. Move-only; destroying one that still runs kills
// and reaps it.
// Thread rule: owned and used by the thread that started it.
#include "core/result.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane {

class ChildProcess {
  public:
    // Starts argv[0] with argv (no shell parses it), its standard input on /dev/null, its
    // standard output and error the shell's, no other descriptor of the shell's, no signal
    // blocked or ignored.
    static Result<ChildProcess> spawn(const std::vector<std::string>& argv);

    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // How it ended ("with code 1", "on signal Killed") once it has, reaping it; nothing
    // while it runs. Never waits.
    std::optional<std::string> exit_status();
    void terminate(); // SIGTERM, unless it has been reaped
    void kill();      // SIGKILL, unless it has been reaped

  private:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    void signal(int number) const;
    void release();

    pid_t m_pid;                       // -1 once moved from
    std::optional<std::string> m_exit; // set once reaped
};

} // namespace orvane
