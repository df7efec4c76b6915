#pragma once
// The supervision of the local service as a state machine that makes no system call of its
// own. It names one step at a time (look whether the service answers, take the launch lock,
// start the service, look at its process, signal it, sleep), hears how that step went and
// keeps the time rules of local_service_plan.h; the platform performs the steps.
// Thread rule: used by one thread at a time (the platform's supervising thread).
#include "local_service_plan.h"

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace orvane {

enum class SupervisorState {
    looking,    // does anything answer at the origin?
    locking,    // nothing answers: takes the launch lock, so that one shell starts one service
    confirming, // holds the lock: looks once more (another shell may just have started one),
                // then starts the service
    starting,   // holds the lock: its service runs and has not answered yet
    slow,       // its service has not answered within its time; the lock is given back
    lost,       // its service exited before it answered: did another one take the port?
    serving,    // its service answers; the process is looked at every watch interval
    borrowing,  // another program's service answers; looked at every watch interval
    stopping,   // the window closed: SIGTERM sent, the service has its stop time to exit
    killing,    // it did not exit in time: SIGKILL sent
    finished,   // nothing is left to do
};

enum class SupervisorAction {
    probe,       // connect once to the origin; report Answered
    take_lock,   // try the launch lock without waiting; report Locked
    spawn,       // start the service; report Spawned
    check_child, // whether its process has exited, without waiting; report ChildStatus
    terminate,   // SIGTERM to its process; report Done
    kill,        // SIGKILL to its process; report Done
    sleep,       // until wake_at, or until the window closes; report Done
    finish,      // the supervision is over
};

struct SupervisorStep {
    SupervisorAction action = SupervisorAction::probe;
    std::chrono::steady_clock::time_point wake_at{}; // of a sleep
    std::string say;     // a line for standard error, said before the action; empty: none
    bool settle = false; // the interface's requests need wait no longer (said once)
};

// Whether the launch lock is held in state: it is taken on the way into confirming and given
// back on the way out of starting (the service answered, exited or is slow).
bool holds_launch_lock(SupervisorState state);

class LocalServiceSupervisor {
  public:
    using Clock = std::chrono::steady_clock;
    using Time = Clock::time_point;

    struct Answered {
        bool yes = false;
    };
    struct Locked {
        bool yes = false;
    };
    struct Spawned {
        std::string error; // empty: it runs
    };
    struct ChildStatus {
        std::optional<std::string> exit; // how it ended ("with code 1"); nothing: it runs
    };
    struct Done {};
    using Outcome = std::variant<Answered, Locked, Spawned, ChildStatus, Done>;

    // origin is named in the lines it says; can_start says whether a service binary was
    // found. The first step looks whether anything answers.
    LocalServiceSupervisor(std::string origin, bool can_start, Time now);

    const SupervisorStep& next() const { return m_step; }
    // How next() went. Throws std::logic_error for an outcome of another kind of step.
    void report(const Outcome& outcome, Time now);
    // The window closed: from now on the supervisor only ends the service it started.
    void stop();

    SupervisorState state() const { return m_state; }
    // Whether the interface's requests may go: a service answered, or none will soon.
    bool settled() const { return m_settled; }

  private:
    void on_probe(bool yes, Time now);
    void on_spawned(const std::string& error, Time now);
    void on_child(const std::optional<std::string>& exit, Time now);
    void on_woken();

    void go(SupervisorState state, SupervisorAction action);
    void sleep(SupervisorState state, Time now);
    void failed_start(const std::string& line, Time now);
    void say(std::string line);
    void settle();
    std::chrono::milliseconds interval() const;

    std::string m_origin;
    bool m_can_start;
    SupervisorState m_state = SupervisorState::looking;
    SupervisorStep m_step;
    bool m_settled = false;
    // Until settled: when the requests stop waiting. Then, while it starts a service: when
    // that one must have answered; while it stops one: when it must have exited.
    Time m_deadline;
    int m_failed_starts = 0; // in a row
    std::string m_exit;      // how its last service ended, while lost
};

} // namespace orvane
