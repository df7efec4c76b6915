/*
 * Runs a supervisor on a thread of its own: each turn asks it for a step, performs that step and
 * reports the result, which decides the next one. The main thread shares only the stop and settled
 * flags with it, under the mutex; callbacks go to the main loop through the dispatcher.
 * Destruction sets the stop flag, wakes a sleeping thread and joins it, so it lasts until the
 * supervisor finishes.
 */
#include "local_service.h"

#include "child_process.h"
#include "core/local_service_supervisor.h"
#include "launch_lock.h"
#include "loopback_probe.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

namespace orvane {
namespace {

using Supervisor = LocalServiceSupervisor;

// Flushed at once, so a line is out before the next step begins.
void say(const std::string& line) {
    std::fprintf(stderr, "orvane: %s\n", line.c_str());
    std::fflush(stderr);
}

bool is_executable_file(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

// An empty path when the link cannot be read.
std::filesystem::path own_executable() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

// What the supervising thread holds while it performs the steps.
struct Supervision {
    LoopbackAddress address;
    std::filesystem::path data_dir;
    std::vector<std::string> command; // empty: nothing to start
    std::optional<LaunchLock> lock;
    std::optional<ChildProcess> child;
};

Supervisor::Outcome perform_now(SupervisorAction action, Supervision& s) {
    switch (action) {
    case SupervisorAction::probe:
        return Supervisor::Answered{loopback_answers(s.address, kServiceConnectTimeout)};
    case SupervisorAction::take_lock: {
        auto taken = LaunchLock::try_take(s.data_dir);
        if (!taken) {
            // No lock can be had there: start without one. A service that cannot use the
            // folder says why itself.
            return Supervisor::Locked{true};
        }
        // Empty when another process has the lock; the supervisor then hears Locked{false}.
        s.lock = std::move(taken.value());
        return Supervisor::Locked{s.lock.has_value()};
    }
    case SupervisorAction::spawn: {
        auto child = ChildProcess::spawn(s.command);
        if (!child) {
            // A failed spawn is reported as a text, a successful one as an empty Spawned.
            return Supervisor::Spawned{child.error().message};
        }
        s.child.emplace(std::move(child).value());
        return Supervisor::Spawned{};
    }
    case SupervisorAction::check_child: {
        // With no child this gives an empty text, not nullopt, so the supervisor hears that
        // nothing is running. nullopt means the child still runs.
        std::optional<std::string> exit = s.child ? s.child->exit_status() : "";
        if (exit) {
            // Once the exit is seen the child is let go, so later terminate and kill steps signal
            // nothing.
            s.child.reset();
        }
        return Supervisor::ChildStatus{exit};
    }
    case SupervisorAction::terminate:
        if (s.child) {
            s.child->terminate();
        }
        return Supervisor::Done{};
    case SupervisorAction::kill:
        if (s.child) {
            s.child->kill();
        }
        return Supervisor::Done{};
    case SupervisorAction::sleep:
    case SupervisorAction::finish:
        break;
    }
    // supervise handles sleep and finish itself; the cases above only complete the switch.
    return Supervisor::Done{};
}

} // namespace

LocalService::LocalService(const ShellConfig& config, EnvLookup env, Dispatcher& dispatcher)
    : m_dispatcher(dispatcher) {
    if (!loopback_service_address(config.service_origin)) {
        m_settled = true; // a remote service: nothing of it is the shell's to start
        return;
    }
    try {
        // The thread gets its own origin and env, since config may be gone before it ends.
        m_thread = std::thread([this, origin = config.service_origin, env = std::move(env)] {
            supervise(origin, env);
        });
    } catch (const std::system_error& e) {
        // With no thread nobody would call settle, so the wait is ended here.
        say(std::string("the local service cannot be looked after: ") + e.what());
        m_settled = true;
    }
}

LocalService::~LocalService() {
    {
        // Set under the mutex, so the sleeping thread cannot miss it between its test and its
        // wait.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void LocalService::when_settled(std::function<void()> ready) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_settled) {
            m_waiting.push_back(std::move(ready));
            return;
        }
    }
    // Called outside the lock, so ready may itself call when_settled.
    ready();
}

void LocalService::settle() {
    {
        std::lock_guard lock(m_mutex);
        // Set before the post: a callback is either already in m_waiting when the task runs, or
        // finds the flag and runs at once.
        m_settled = true;
    }
    // Runs on the main loop, which ends before this object does.
    m_dispatcher.post([this] {
        // The list is emptied as it is taken, so a second settle runs nothing twice.
        for (auto& ready : std::exchange(m_waiting, {})) {
            ready();
        }
    });
}

bool LocalService::stop_requested() {
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void LocalService::sleep_until(std::chrono::steady_clock::time_point wake_at, bool until_stop) {
    std::unique_lock lock(m_mutex);
    // Without until_stop the condition stays false, so the wait lasts until wake_at even when
    // notified.
    m_wake.wait_until(lock, wake_at, [this, until_stop] { return until_stop && m_stopping; });
}

void LocalService::supervise(const std::string& origin, const EnvLookup& env) {
    auto data_dir = service_data_folder(env);
    if (!data_dir) {
        say("no local service started: " + data_dir.error().message);
        // Requests must not wait for a service that will not be started.
        return settle();
    }
    // The constructor starts this thread only for an origin that parses, so the optional has a
    // value.
    Supervision s{*loopback_service_address(origin), data_dir.value(), {}, {}, {}};
    const std::optional<std::filesystem::path> binary = find_service_binary(
        service_binary_candidates(own_executable(), env(kServiceBinaryVariable)),
        is_executable_file);
    // Otherwise the command stays empty, and the supervisor is told below that there is no binary.
    if (binary) {
        s.command = service_command(*binary, s.address, s.data_dir, env(kServiceMarketVariable));
    }

    Supervisor supervisor(origin, binary.has_value(), Supervisor::Clock::now());
    bool told_to_stop = false;
    for (;;) {
        const SupervisorStep step = supervisor.next();
        if (!step.say.empty()) {
            say(step.say);
        }
        // Comes before the finish test, since one step may ask for both.
        if (step.settle) {
            settle();
        }
        if (step.action == SupervisorAction::finish) {
            return;
        }
        if (step.action == SupervisorAction::sleep) {
            // Once the supervisor knows of the stop, sleeps run their full length: m_stopping
            // stays true and would end each of them at once, turning the wait for the child's exit
            // into a busy loop.
            sleep_until(step.wake_at, !told_to_stop);
            supervisor.report(Supervisor::Done{}, Supervisor::Clock::now());
        } else {
            supervisor.report(perform_now(step.action, s), Supervisor::Clock::now());
        }
        // Tested after the report, which may have moved the supervisor to a state that no longer
        // needs the lock.
        if (!holds_launch_lock(supervisor.state())) {
            s.lock.reset();
        }
        // Passed on once, in the same turn in which a stop cut the sleep short.
        if (!told_to_stop && stop_requested()) {
            told_to_stop = true;
            supervisor.stop();
        }
    }
}

} // namespace orvane
