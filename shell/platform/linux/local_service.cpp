#include "local_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

void say(const std::string& line) {
    std::fprintf(stderr, "orvane: %s\n", line.c_str());
    std::fflush(stderr);
}

// Whether something accepts a TCP connection at address: the service listens only once it
// is ready to serve. A loopback connect is refused or accepted at once; the bound covers a
// listener whose backlog is full.
bool answers(const LoopbackAddress& address) {
    const bool v6 = address.host.find(':') != std::string::npos;
    const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<uint16_t>(address.port));
        inet_pton(AF_INET6, address.host.c_str(), &in6->sin6_addr);
        length = sizeof(*in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(static_cast<uint16_t>(address.port));
        inet_pton(AF_INET, address.host.c_str(), &in4->sin_addr);
        length = sizeof(*in4);
    }
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t error_length = sizeof(error);
        connected = poll(&waiting, 1, 500) == 1 &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_length) == 0 && error == 0;
    }
    close(fd);
    return connected;
}

bool is_executable_file(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

std::filesystem::path own_executable() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

// Serialises the look-and-start of shells started together, so that the second one finds
// the first one's service instead of starting another. The lock goes with the descriptor
// (close-on-exec, so the service never holds it). Waits at most wait.
int lock_launch(const std::filesystem::path& data_dir, std::chrono::milliseconds wait) {
    // The folder holds the account database: private, as the service itself makes it.
    std::error_code ec;
    if (!std::filesystem::exists(data_dir, ec) &&
        std::filesystem::create_directories(data_dir, ec)) {
        std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, ec);
    }
    const std::filesystem::path file = data_dir / "launch.lock";
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return -1;
    }
    const auto deadline = Clock::now() + wait;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || Clock::now() >= deadline) {
            close(fd);
            return -1;
        }
        std::this_thread::sleep_for(kServiceProbeInterval);
    }
    return fd;
}

std::string exit_text(int status) {
    if (WIFEXITED(status)) {
        return "with code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("on signal ") + strsignal(WTERMSIG(status));
    }
    return "";
}

} // namespace

LocalService::LocalService(const ShellConfig& config, const EnvLookup& env)
    : m_origin(config.service_origin), m_address(loopback_service_address(config.service_origin)) {
    if (!m_address) {
        return;
    }
    auto data_dir = service_data_folder(env);
    if (!data_dir) {
        say("no local service started: " + data_dir.error().message);
        return;
    }
    m_data_dir = data_dir.value();
    const std::optional<std::filesystem::path> binary = find_service_binary(
        service_binary_candidates(own_executable(), env(kServiceBinaryVariable)),
        is_executable_file);
    // Only a shell that could start a service takes the lock (and so makes its folder).
    if (binary) {
        m_command = service_command(*binary, *m_address, m_data_dir, env(kServiceMarketVariable));
        m_lock_fd = lock_launch(m_data_dir, kServiceReadyTimeout);
    }
    switch (decide_launch(true, answers(*m_address), binary.has_value())) {
    case LaunchDecision::start:
        start();
        break;
    case LaunchDecision::no_binary:
        say("nothing answers at " + m_origin + " and no " + std::string(kServiceBinaryName) +
            " was found to start; the interface shows no data");
        release_lock();
        break;
    case LaunchDecision::already_running:
    case LaunchDecision::not_local:
        release_lock();
        break;
    }
}

LocalService::~LocalService() {
    if (m_watch_source != 0) {
        g_source_remove(m_watch_source);
    }
    stop();
    release_lock();
}

void LocalService::start() {
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<char*> args;
    for (const std::string& arg : m_command) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) {
        say("the local service cannot be started: " + std::string(std::strerror(errno)));
        release_lock();
        return;
    }
    if (pid == 0) {
        // The service ends with the shell even when the shell is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(1);
        }
        // The service waits for its stop signals itself: hand it none blocked or ignored.
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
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
        execv(args[0], args.data());
        _exit(127);
    }
    m_pid = pid;
    m_answered = false;
}

void LocalService::wait_until_ready() {
    if (m_pid > 0) {
        const auto deadline = Clock::now() + kServiceReadyTimeout;
        for (;;) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                // Another shell's service may have taken the port first: then use that one.
                if (!answers(*m_address)) {
                    ++m_failed_starts;
                    say("the local service exited " + exit_text(status) +
                        " before it answered at " + m_origin);
                }
                break;
            }
            if (answers(*m_address)) {
                m_answered = true;
                m_failed_starts = 0;
                break;
            }
            if (Clock::now() >= deadline) {
                say("the local service did not answer at " + m_origin + " within " +
                    std::to_string(kServiceReadyTimeout.count() / 1000) + " s");
                break;
            }
            std::this_thread::sleep_for(kServiceProbeInterval);
        }
    }
    release_lock();
}

void LocalService::watch() {
    if (m_command.empty() || m_watch_source != 0) {
        return;
    }
    m_watch_source = g_timeout_add(
        static_cast<guint>(kServiceWatchInterval.count()),
        [](gpointer self) -> gboolean {
            return static_cast<LocalService*>(self)->watch_tick() ? G_SOURCE_CONTINUE
                                                                  : G_SOURCE_REMOVE;
        },
        this);
}

bool LocalService::watch_tick() {
    if (m_pid > 0) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) {
            if (!m_answered && answers(*m_address)) {
                m_answered = true;
                m_failed_starts = 0;
                release_lock();
            }
            return true;
        }
        m_pid = -1;
        release_lock();
        if (!m_answered && !answers(*m_address) && ++m_failed_starts >= kMaxFailedStarts) {
            say("the local service exited " + exit_text(status) + " before it answered at " +
                m_origin + "; no more attempts");
            m_watch_source = 0;
            return false;
        }
        say("the local service exited " + exit_text(status));
    }
    if (answers(*m_address)) {
        return true;
    }
    // Another window may be starting one right now: then look again next time.
    if (m_lock_fd < 0) {
        m_lock_fd = lock_launch(m_data_dir, std::chrono::milliseconds(0));
    }
    if (m_lock_fd >= 0 && !answers(*m_address)) {
        say("nothing answers at " + m_origin + " any more; starting the local service");
        start();
    }
    return true;
}

void LocalService::stop() {
    if (m_pid <= 0) {
        return;
    }
    // The child is never reaped before this point, so its id still names it.
    kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + kServiceStopTimeout;
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            say("the local service did not stop within " +
                std::to_string(kServiceStopTimeout.count() / 1000) + " s; killing it");
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kServiceProbeInterval);
    }
    m_pid = -1;
}

void LocalService::release_lock() {
    if (m_lock_fd >= 0) {
        close(m_lock_fd);
        m_lock_fd = -1;
    }
}

} // namespace orvane
