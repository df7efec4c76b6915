#include "child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace orvane {
namespace {

std::string exit_text(int status) {
    if (WIFEXITED(status)) {
        return "with code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("on signal ") + strsignal(WTERMSIG(status));
    }
    return "";
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void become(char* const* argv, pid_t parent) {
    // The service ends with the shell even when the shell is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        _exit(1);
    }
    // The service waits for its stop signals itself: hand it none blocked or ignored.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &default_action, nullptr);
    sigaction(SIGINT, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Nothing of the shell's own (its display connection, say) reaches the service.
    close_range(3, ~0U, 0);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) {
        dup2(null_fd, STDIN_FILENO);
        close(null_fd);
    }
    execv(argv[0], argv);
    _exit(127);
}

} // namespace

Result<ChildProcess> ChildProcess::spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return make_error("no program to start");
    }
    // Everything the child needs is made before fork.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        return make_error(std::strerror(errno));
    }
    if (pid == 0) {
        become(args.data(), parent);
    }
    return ChildProcess(pid);
}

ChildProcess::~ChildProcess() {
    release();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_exit(std::move(other.m_exit)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        release();
        m_pid = std::exchange(other.m_pid, -1);
        m_exit = std::move(other.m_exit);
    }
    return *this;
}

std::optional<std::string> ChildProcess::exit_status() {
    if (m_pid > 0 && !m_exit) {
        int status = 0;
        const pid_t reaped = waitpid(m_pid, &status, WNOHANG);
        if (reaped == m_pid) {
            m_exit = exit_text(status);
        } else if (reaped < 0 && errno == ECHILD) {
            m_exit = "(its status was taken elsewhere)"; // gone all the same
        }
    }
    return m_exit;
}

void ChildProcess::terminate() {
    signal(SIGTERM);
}

void ChildProcess::kill() {
    signal(SIGKILL);
}

void ChildProcess::signal(int number) const {
    // Not reaped yet, so the id still names this process (a zombie at worst).
    if (m_pid > 0 && !m_exit) {
        ::kill(m_pid, number);
    }
}

void ChildProcess::release() {
    if (m_pid > 0 && !m_exit) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = -1;
    m_exit.reset();
}

} // namespace orvane
