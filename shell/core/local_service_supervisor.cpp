/*
 * Decides what to do about the local service one step at a time. The caller reads next(), performs
 * that step and passes its outcome to report(), which picks a handler by the action just done; the
 * handler sets the next state and action through go() or sleep(). A usual start runs looking,
 * locking, confirming, starting, serving, with sleeps between looks. m_deadline is shared by the
 * wait for an answer and the wait for an exit, so its meaning depends on the state. stop() may
 * replace the pending step and steers towards finished.
 */
#include "local_service_supervisor.h"

#include <stdexcept>

namespace orvane {
namespace {

using State = SupervisorState;
using Action = SupervisorAction;

std::string seconds_text(std::chrono::milliseconds span) {
    return std::to_string(span.count() / 1000) + " s";
}

[[noreturn]] void out_of_step() {
    throw std::logic_error("the local service's supervisor heard the outcome of another step");
}

template <typename T> const T& expect(const LocalServiceSupervisor::Outcome& outcome) {
    if (const T* value = std::get_if<T>(&outcome)) {
        return *value;
    }
    out_of_step();
}

} // namespace

// Confirming and starting must stay the states between taking the lock and giving it back; a new
// state in between has to be added here.
bool holds_launch_lock(SupervisorState state) {
    return state == State::confirming || state == State::starting;
}

LocalServiceSupervisor::LocalServiceSupervisor(std::string origin, bool can_start, Time now)
    : m_origin(std::move(origin)), m_can_start(can_start), m_deadline(now + kServiceReadyTimeout) {
    go(State::looking, Action::probe);
}

void LocalServiceSupervisor::report(const Outcome& outcome, Time now) {
    const Action done = m_step.action;
    // A fresh step drops the old line and settle flag, so neither is given out twice. The action
    // is copied first because it selects the handler.
    m_step = SupervisorStep{};
    switch (done) {
    case Action::probe:
        return on_probe(expect<Answered>(outcome).yes, now);
    case Action::take_lock:
        if (expect<Locked>(outcome).yes) {
            return go(State::confirming, Action::probe);
        }
        // Another shell is starting one, which may soon answer.
        return sleep(State::looking, now);
    case Action::spawn:
        return on_spawned(expect<Spawned>(outcome).error, now);
    case Action::check_child:
        return on_child(expect<ChildStatus>(outcome).exit, now);
    case Action::terminate:
        expect<Done>(outcome);
        // The stop time runs from the sent signal, not from the call to stop().
        m_deadline = now + kServiceStopTimeout;
        return sleep(State::stopping, now);
    case Action::kill:
        expect<Done>(outcome);
        return sleep(State::killing, now);
    case Action::sleep:
        expect<Done>(outcome);
        return on_woken();
    case Action::finish:
        break;
    }
    out_of_step();
}

// Only starting, slow and serving have a running process to end; the default states finish at
// once. A repeated call during stopping or killing changes nothing, so it neither signals again
// nor extends the deadline.
void LocalServiceSupervisor::stop() {
    settle();
    switch (m_state) {
    case State::starting:
    case State::slow:
    case State::serving:
        return go(State::stopping, Action::terminate);
    case State::stopping:
    case State::killing:
        return;
    default:
        return go(State::finished, Action::finish);
    }
}

void LocalServiceSupervisor::on_probe(bool yes, Time now) {
    switch (m_state) {
    case State::starting:
    case State::slow:
        if (yes) {
            // Only an answer from its own service clears the count; borrowing another one leaves
            // it as it was.
            m_failed_starts = 0;
            settle();
            return sleep(State::serving, now);
        }
        // The answer is judged before the deadline, so one that arrives late in the last look
        // still counts. A slow service is not killed: it is looked at further, at the longer
        // interval.
        if (m_state == State::starting && now >= m_deadline) {
            say("the local service did not answer at " + m_origin + " within " +
                seconds_text(kServiceReadyTimeout));
            settle();
            return sleep(State::slow, now);
        }
        return sleep(m_state, now);
    case State::confirming:
        // Between the first look and the lock another shell may have finished its start; spawning
        // without this second look would put two services on one port.
        if (yes) {
            settle();
            return sleep(State::borrowing, now);
        }
        if (m_settled) {
            say("nothing answers at " + m_origin + " any more; starting the local service");
        }
        return go(State::confirming, Action::spawn);
    case State::lost:
        if (yes) {
            // Another shell's service took the port first: that one is used.
            settle();
            return sleep(State::borrowing, now);
        }
        return failed_start(
            "the local service exited " + m_exit + " before it answered at " + m_origin, now);
    case State::looking:
    case State::borrowing:
        break;
    default:
        out_of_step();
    }

    if (yes) {
        // Whoever serves there is used and left alone.
        settle();
        // Without a binary there is nothing to take over with later, so watching would serve no
        // purpose.
        return m_can_start ? sleep(State::borrowing, now) : go(State::finished, Action::finish);
    }
    if (!m_can_start) {
        say("nothing answers at " + m_origin + " and no " + std::string(kServiceBinaryName) +
            " was found to start; the interface shows no data");
        settle();
        return go(State::finished, Action::finish);
    }
    // The requests are released here, yet the attempts to get the lock go on.
    if (!m_settled && now >= m_deadline) {
        // Another shell held the lock all that time and its service never answered.
        say("nothing answered at " + m_origin + " within " + seconds_text(kServiceReadyTimeout));
        settle();
    }
    go(State::locking, Action::take_lock);
}

void LocalServiceSupervisor::on_spawned(const std::string& error, Time now) {
    if (m_state != State::confirming) {
        out_of_step();
    }
    if (!error.empty()) {
        return failed_start("the local service cannot be started: " + error, now);
    }
    // The first start shares the requests' deadline; a later one has the full time again.
    if (m_settled) {
        m_deadline = now + kServiceReadyTimeout;
    }
    sleep(State::starting, now);
}

void LocalServiceSupervisor::on_child(const std::optional<std::string>& exit, Time now) {
    switch (m_state) {
    case State::starting:
    case State::slow:
        if (exit) {
            m_exit = *exit;
            // An exit alone does not prove failure: the port may have been taken by another
            // service, which the probe finds out.
            return go(State::lost, Action::probe);
        }
        // The process is looked at before the origin, so an answer is credited to its own service
        // only after that process was seen running.
        return go(m_state, Action::probe);
    case State::serving:
        if (exit) {
            say("the local service exited " + *exit);
            // An exit after answering is no failed start; the search begins again at once.
            return go(State::looking, Action::probe);
        }
        return sleep(State::serving, now);
    case State::stopping:
        if (exit) {
            return go(State::finished, Action::finish);
        }
        if (now >= m_deadline) {
            say("the local service did not stop within " + seconds_text(kServiceStopTimeout) +
                "; killing it");
            return go(State::killing, Action::kill);
        }
        return sleep(State::stopping, now);
    case State::killing:
        return exit ? go(State::finished, Action::finish) : sleep(State::killing, now);
    default:
        out_of_step();
    }
}

// The time is not compared with wake_at: a sleep cut short merely brings the next look forward.
void LocalServiceSupervisor::on_woken() {
    switch (m_state) {
    case State::looking:
    case State::borrowing:
        return go(m_state, Action::probe);
    case State::starting:
    case State::slow:
    case State::serving:
    case State::stopping:
    case State::killing:
        return go(m_state, Action::check_child);
    default:
        out_of_step();
    }
}

// Failed spawns and early exits share one count. With a limit of 3, the first two failures lead
// back to looking and the third finishes. Requests are released at the first failure, so they do
// not wait through the retries.
void LocalServiceSupervisor::failed_start(const std::string& line, Time now) {
    settle();
    if (++m_failed_starts >= kMaxFailedStarts) {
        say(line + "; no more attempts");
        return go(State::finished, Action::finish);
    }
    say(line);
    sleep(State::looking, now);
}

void LocalServiceSupervisor::go(State state, Action action) {
    m_state = state;
    m_step.action = action;
}

void LocalServiceSupervisor::sleep(State state, Time now) {
    // The state must be set before interval() reads it. For the same reason callers settle before
    // they sleep, or the wake time would use the short interval.
    go(state, Action::sleep);
    m_step.wake_at = now + interval();
}

void LocalServiceSupervisor::say(std::string line) {
    m_step.say = std::move(line);
}

void LocalServiceSupervisor::settle() {
    if (!m_settled) {
        m_settled = true;
        m_step.settle = true;
    }
}

std::chrono::milliseconds LocalServiceSupervisor::interval() const {
    switch (m_state) {
    case State::starting:
    case State::stopping:
    case State::killing:
        return kServiceProbeInterval;
    default:
        // Until the requests may go, a service that another shell starts is waited for
        // closely; after that, every look is a watch interval apart.
        return m_settled ? kServiceWatchInterval : kServiceProbeInterval;
    }
}

} // namespace orvane
