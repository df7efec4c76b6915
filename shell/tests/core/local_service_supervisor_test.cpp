/*
 * Drives LocalServiceSupervisor through whole scenarios with a fake clock, without processes,
 * locks or sockets. The supervisor is a state machine: next() gives the step to take, the caller
 * takes it and hands its outcome to report() with the time, and that leads to the next step;
 * stop() can come in place of an outcome. Each scenario is a table of such rounds, played by one
 * loop that compares state, action, message, settling and wake-up time. A last test checks that an
 * outcome which does not fit the step is refused.
 */
#include "local_service_supervisor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

using S = SupervisorState;
using A = SupervisorAction;
using Sup = LocalServiceSupervisor;
using std::chrono::milliseconds;

// The messages expected below contain this text literally, so a change here has to be made in
// those rows too.
constexpr const char* kOrigin = "http://localhost:3000";

// One step of a scenario: at at_ms (a fake clock) the outcome of the step asked before is
// reported (or, with stop, the window closes before that step is taken); the supervisor is
// then in state and asks for action, saying a line that contains say (nothing when empty)
// and settling the requests or not; a sleep wakes wake_in_ms later.
struct Row {
    // Counted from the start of the scenario, not from the row before. Rows may share a time,
    // since a step can end within the same millisecond.
    int at_ms;
    // Has to fit the action of the row before; for the first row that is the probe a new
    // supervisor begins with.
    Sup::Outcome outcome;
    S state;
    A action;
    // Empty demands silence, it does not mean "not checked". Any other text may be just a part of
    // the message.
    const char* say = "";
    // True on one row of each scenario: the moment when waiting requests are let go, whether or
    // not a service answers.
    bool settle = false;
    // Compared for sleep steps alone, so the other rows can leave it at 0.
    int wake_in_ms = 0;
    bool stop = false;
};

// One constant for each plain outcome. Answered belongs to a probe, Locked to take_lock, Spawned
// to spawn and ChildStatus to check_child; Done ends a step with nothing to tell, such as sleep,
// terminate or kill. A ChildStatus without text means the process still runs, and a Spawned
// without text means the start worked.
const Sup::Outcome kYes = Sup::Answered{true};
const Sup::Outcome kNo = Sup::Answered{false};
const Sup::Outcome kLocked = Sup::Locked{true};
const Sup::Outcome kBusy = Sup::Locked{false};
const Sup::Outcome kDone = Sup::Done{};
const Sup::Outcome kSpawned = Sup::Spawned{};
const Sup::Outcome kRunning = Sup::ChildStatus{};
// The text is how the process ended, and it is expected to turn up again in the supervisor's
// message.
Sup::Outcome exited(const char* how) {
    return Sup::ChildStatus{how};
}

Row stop_at(int at_ms, S state, A action, bool settle = false) {
    // kDone merely fills the field: with stop set, the loop calls stop() and does not report it.
    // The empty text means that closing the window says nothing. The values follow the field order
    // of Row.
    return Row{at_ms, kDone, state, action, "", settle, 0, true};
}

// Takes the first list by value, so a shared beginning can be extended differently by each
// scenario. Times are not shifted: those in more must already count from the scenario's start.
std::vector<Row> then(std::vector<Row> rows, const std::vector<Row>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Nothing answers, the lock is free, the service started answers after 60 ms.
std::vector<Row> first_start() {
    // The second probe, made while holding the lock, is needed because another shell may have
    // started a service between the first look and the lock. After the spawn each round sleeps 20
    // ms, checks the child and then probes, so an exit is noticed before another probe is made.
    // The answer at 60 ms settles the requests and sets the next look to 2060.
    return {
        {0, kNo, S::locking, A::take_lock},
        {0, kLocked, S::confirming, A::probe},
        {1, kNo, S::confirming, A::spawn},
        {2, kSpawned, S::starting, A::sleep, "", false, 20},
        {22, kDone, S::starting, A::check_child},
        {22, kRunning, S::starting, A::probe},
        {23, kNo, S::starting, A::sleep, "", false, 20},
        {43, kDone, S::starting, A::check_child},
        {43, kRunning, S::starting, A::probe},
        {60, kYes, S::serving, A::sleep, "", true, 2000},
    };
}

// From a look that finds nothing at at_ms: a start whose service exits with code 1 before
// it answers, said with say; the next look is 2 s later.
std::vector<Row> start_that_exits(int at_ms, const char* start_say, const char* say, bool settle) {
    // After the exit there is one more probe, in state lost, because the service may have ended
    // for the reason that another one holds the port. The last row leaves the supervisor with a
    // probe pending, so a further start can follow at at_ms + 2021: from 0 the second begins at
    // 2021 and the third at 4042.
    return {
        {at_ms, kNo, S::locking, A::take_lock},
        {at_ms, kLocked, S::confirming, A::probe},
        {at_ms, kNo, S::confirming, A::spawn, start_say},
        {at_ms, kSpawned, S::starting, A::sleep, "", false, 20},
        {at_ms + 20, kDone, S::starting, A::check_child},
        {at_ms + 20, exited("with code 1"), S::lost, A::probe},
        {at_ms + 21, kNo, S::looking, A::sleep, say, settle, 2000},
        {at_ms + 2021, kDone, S::looking, A::probe},
    };
}

// The rows begin after construction, so the first one answers the initial probe. can_start is
// false where no service binary was found; then the first probe decides, and the supervisor
// finishes whatever its outcome.
struct Scenario {
    const char* name;
    bool can_start;
    std::vector<Row> rows;
};

// Two kinds of service are told apart. One that was started here is watched through check_child,
// and closing the window stops it; one that was found running is borrowed, watched by probes and
// left alone at the end. Failed starts are counted: the third in a row finishes the supervisor,
// while a start that answers sets the count back. That is why, after two failures, a success and
// one more failure, it still sleeps 2 s for another try.
const std::vector<Scenario>& scenarios() {
    // The rows lie on both sides of each limit. A wait for the lock still sleeps 20 ms at 9999 and
    // gives up at 10019, after 10 s; a start made at 2060 has until 12060, so 12059 is in time and
    // 12079 is not. With SIGTERM sent at 100, the child is still waited for at 3099, 2999 ms
    // later, and killed at 3119. Being static, the table is built at the first call, when the
    // outcome constants above already exist, and the returned reference stays valid.
    static const std::vector<Scenario> kAll = {
        {"a running service is used, and replaced once it has gone",
         true,
         {
             {0, kYes, S::borrowing, A::sleep, "", true, 2000},
             {2000, kDone, S::borrowing, A::probe},
             {2000, kYes, S::borrowing, A::sleep, "", false, 2000},
             {4000, kDone, S::borrowing, A::probe},
             {4000, kNo, S::locking, A::take_lock},
             {4000, kLocked, S::confirming, A::probe},
             {4000, kNo, S::confirming, A::spawn,
              "nothing answers at http://localhost:3000 any more; starting the local service"},
             {4001, kSpawned, S::starting, A::sleep, "", false, 20},
             {4021, kDone, S::starting, A::check_child},
             {4021, kRunning, S::starting, A::probe},
             {4030, kYes, S::serving, A::sleep, "", false, 2000},
         }},
        {"the first start answers, and its service is looked at every 2 s", true,
         then(first_start(),
              {
                  {2060, kDone, S::serving, A::check_child},
                  {2060, kRunning, S::serving, A::sleep, "", false, 2000},
              })},
        {"a service that died after it answered is started again at once", true,
         then(first_start(),
              {
                  {2060, kDone, S::serving, A::check_child},
                  {2060, exited("on signal Killed"), S::looking, A::probe,
                   "the local service exited on signal Killed"},
                  {2060, kNo, S::locking, A::take_lock},
                  {2060, kLocked, S::confirming, A::probe},
                  {2060, kNo, S::confirming, A::spawn, "any more; starting the local service"},
              })},
        {"another shell is starting one: its service is waited for and used",
         true,
         {
             {0, kNo, S::locking, A::take_lock},
             {0, kBusy, S::looking, A::sleep, "", false, 20},
             {20, kDone, S::looking, A::probe},
             {20, kNo, S::locking, A::take_lock},
             {20, kBusy, S::looking, A::sleep, "", false, 20},
             {40, kDone, S::looking, A::probe},
             {41, kYes, S::borrowing, A::sleep, "", true, 2000},
         }},
        {"the lock comes free once the other shell's service answers: that one is used",
         true,
         {
             {0, kNo, S::locking, A::take_lock},
             {0, kBusy, S::looking, A::sleep, "", false, 20},
             {20, kDone, S::looking, A::probe},
             {20, kNo, S::locking, A::take_lock},
             {21, kLocked, S::confirming, A::probe},
             {21, kYes, S::borrowing, A::sleep, "", true, 2000},
         }},
        {"a lock held 10 s with no service: the requests go, the looks go on every 2 s",
         true,
         {
             {0, kNo, S::locking, A::take_lock},
             {0, kBusy, S::looking, A::sleep, "", false, 20},
             {9999, kDone, S::looking, A::probe},
             {9999, kNo, S::locking, A::take_lock},
             {9999, kBusy, S::looking, A::sleep, "", false, 20},
             {10019, kDone, S::looking, A::probe},
             {10019, kNo, S::locking, A::take_lock,
              "nothing answered at http://localhost:3000 within 10 s", true},
             {10019, kBusy, S::looking, A::sleep, "", false, 2000},
         }},
        {"a service that does not answer in 10 s: the requests go, it is still looked at",
         true,
         {
             {0, kNo, S::locking, A::take_lock},
             {0, kLocked, S::confirming, A::probe},
             {0, kNo, S::confirming, A::spawn},
             {0, kSpawned, S::starting, A::sleep, "", false, 20},
             {9990, kDone, S::starting, A::check_child},
             {9990, kRunning, S::starting, A::probe},
             {9990, kNo, S::starting, A::sleep, "", false, 20},
             {10010, kDone, S::starting, A::check_child},
             {10010, kRunning, S::starting, A::probe},
             {10010, kNo, S::slow, A::sleep,
              "the local service did not answer at http://localhost:3000 within 10 s", true, 2000},
             {12010, kDone, S::slow, A::check_child},
             {12010, kRunning, S::slow, A::probe},
             {12010, kNo, S::slow, A::sleep, "", false, 2000},
             {14010, kDone, S::slow, A::check_child},
             {14010, kRunning, S::slow, A::probe},
             {14010, kYes, S::serving, A::sleep, "", false, 2000},
         }},
        {"services that exit before they answer: three starts, 2 s apart", true,
         then(then(start_that_exits(0, "",
                                    "the local service exited with code 1 before it answered "
                                    "at http://localhost:3000",
                                    true),
                   start_that_exits(2021, "starting the local service",
                                    "exited with code 1 before it answered", false)),
              {
                  {4042, kNo, S::locking, A::take_lock},
                  {4042, kLocked, S::confirming, A::probe},
                  {4042, kNo, S::confirming, A::spawn, "starting the local service"},
                  {4042, kSpawned, S::starting, A::sleep, "", false, 20},
                  {4062, kDone, S::starting, A::check_child},
                  {4062, exited("with code 127"), S::lost, A::probe},
                  {4062, kNo, S::finished, A::finish,
                   "exited with code 127 before it answered at http://localhost:3000; no more "
                   "attempts"},
              })},
        {"a start that answers ends the count of failed ones", true,
         then(then(start_that_exits(0, "", "before it answered", true),
                   start_that_exits(2021, "starting", "before it answered", false)),
              {
                  {4042, kNo, S::locking, A::take_lock},
                  {4042, kLocked, S::confirming, A::probe},
                  {4042, kNo, S::confirming, A::spawn, "starting"},
                  {4042, kSpawned, S::starting, A::sleep, "", false, 20},
                  {4062, kDone, S::starting, A::check_child},
                  {4062, kRunning, S::starting, A::probe},
                  {4062, kYes, S::serving, A::sleep, "", false, 2000},
                  {6062, kDone, S::serving, A::check_child},
                  {6062, exited("on signal Killed"), S::looking, A::probe, "on signal Killed"},
                  {6062, kNo, S::locking, A::take_lock},
                  {6062, kLocked, S::confirming, A::probe},
                  {6062, kNo, S::confirming, A::spawn, "starting"},
                  {6062, kSpawned, S::starting, A::sleep, "", false, 20},
                  {6082, kDone, S::starting, A::check_child},
                  {6082, exited("with code 1"), S::lost, A::probe},
                  {6082, kNo, S::looking, A::sleep, "exited with code 1 before it answered", false,
                   2000},
              })},
        {"a service that exits because another one took the port: that one is used",
         true,
         {
             {0, kNo, S::locking, A::take_lock},
             {0, kLocked, S::confirming, A::probe},
             {0, kNo, S::confirming, A::spawn},
             {0, kSpawned, S::starting, A::sleep, "", false, 20},
             {20, kDone, S::starting, A::check_child},
             {20, exited("with code 1"), S::lost, A::probe},
             {20, kYes, S::borrowing, A::sleep, "", true, 2000},
         }},
        {"a service that cannot be started counts as a failed start",
         true,
         {
             {0, kNo, S::locking, A::take_lock},
             {0, kLocked, S::confirming, A::probe},
             {0, kNo, S::confirming, A::spawn},
             {0, Sup::Spawned{"Resource temporarily unavailable"}, S::looking, A::sleep,
              "the local service cannot be started: Resource temporarily unavailable", true, 2000},
         }},
        {"a later start has its full 10 s again", true,
         then(first_start(),
              {
                  {2060, kDone, S::serving, A::check_child},
                  {2060, exited("on signal Killed"), S::looking, A::probe, "on signal Killed"},
                  {2060, kNo, S::locking, A::take_lock},
                  {2060, kLocked, S::confirming, A::probe},
                  {2060, kNo, S::confirming, A::spawn, "starting the local service"},
                  {2060, kSpawned, S::starting, A::sleep, "", false, 20},
                  {12059, kDone, S::starting, A::check_child},
                  {12059, kRunning, S::starting, A::probe},
                  {12059, kNo, S::starting, A::sleep, "", false, 20},
                  {12079, kDone, S::starting, A::check_child},
                  {12079, kRunning, S::starting, A::probe},
                  {12079, kNo, S::slow, A::sleep,
                   "did not answer at http://localhost:3000 within 10 s", false, 2000},
              })},
        {"no service binary and nothing answers: it says so and stops",
         false,
         {
             {0, kNo, S::finished, A::finish,
              "nothing answers at http://localhost:3000 and no orvane-service was found to "
              "start",
              true},
         }},
        {"no service binary but a service answers: it is used, with nothing to look after",
         false,
         {
             {0, kYes, S::finished, A::finish, "", true},
         }},
        {"the window closes: its service gets SIGTERM, and SIGKILL after 3 s", true,
         then(first_start(),
              {
                  {100, kDone, S::serving, A::check_child},
                  stop_at(100, S::stopping, A::terminate),
                  {100, kDone, S::stopping, A::sleep, "", false, 20},
                  {120, kDone, S::stopping, A::check_child},
                  {120, kRunning, S::stopping, A::sleep, "", false, 20},
                  {3099, kDone, S::stopping, A::check_child},
                  {3099, kRunning, S::stopping, A::sleep, "", false, 20},
                  {3119, kDone, S::stopping, A::check_child},
                  {3119, kRunning, S::killing, A::kill,
                   "the local service did not stop within 3 s; killing it"},
                  {3119, kDone, S::killing, A::sleep, "", false, 20},
                  {3139, kDone, S::killing, A::check_child},
                  {3139, exited("on signal Killed"), S::finished, A::finish},
              })},
        {"the window closes while its service starts: it is stopped, the requests go",
         true,
         {
             {0, kNo, S::locking, A::take_lock},
             {0, kLocked, S::confirming, A::probe},
             {0, kNo, S::confirming, A::spawn},
             {0, kSpawned, S::starting, A::sleep, "", false, 20},
             stop_at(5, S::stopping, A::terminate, true),
             {5, kDone, S::stopping, A::sleep, "", false, 20},
             {25, kDone, S::stopping, A::check_child},
             {25, exited("on signal Terminated"), S::finished, A::finish},
         }},
        {"the window closes before a service was started: there is nothing to stop",
         true,
         {
             {0, kNo, S::locking, A::take_lock},
             {0, kLocked, S::confirming, A::probe},
             {0, kNo, S::confirming, A::spawn},
             stop_at(0, S::finished, A::finish, true),
         }},
        {"the window closes on a borrowed service: it is left alone",
         true,
         {
             {0, kYes, S::borrowing, A::sleep, "", true, 2000},
             {10, kDone, S::borrowing, A::probe},
             stop_at(10, S::finished, A::finish),
         }},
    };
    return kAll;
}

// Plays each scenario on a supervisor of its own, so no count or deadline carries over. Every row
// does one exchange: pass in an outcome or a stop, then compare the step that follows.
TEST(LocalServiceSupervisor, Scenarios) {
    // An hour after the clock's epoch, so a time point left at its default value lies well before
    // the start and cannot pass for it.
    const auto t0 = Sup::Clock::time_point{} + std::chrono::hours(1);
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        Sup supervisor(kOrigin, scenario.can_start, t0);
        // The rows rely on this beginning: their first outcome is the answer to this probe. ASSERT
        // ends the whole test, so the scenarios after a failing one are not run.
        ASSERT_EQ(supervisor.state(), S::looking);
        ASSERT_EQ(supervisor.next().action, A::probe);
        bool settled = false;
        for (std::size_t i = 0; i < scenario.rows.size(); ++i) {
            const Row& row = scenario.rows[i];
            // Both traces are printed with a failure, which names the scenario and the row; the
            // comparisons below would not tell them apart.
            SCOPED_TRACE("row " + std::to_string(i) + ", at " + std::to_string(row.at_ms) + " ms");
            const auto now = t0 + milliseconds(row.at_ms);
            if (row.stop) {
                // The step asked before stays without a report. stop() takes no time, so the 3 s
                // until the kill can be measured just from times passed to report().
                supervisor.stop();
            } else {
                supervisor.report(row.outcome, now);
            }
            const SupervisorStep& step = supervisor.next();
            EXPECT_EQ(supervisor.state(), row.state);
            // Fatal, unlike the check of the state: the next row's outcome was written for this
            // action, and reporting it for another one would throw.
            ASSERT_EQ(step.action, row.action);
            // Empty text needs its own branch, since find("") succeeds in any string and would let
            // an unexpected message through.
            if (*row.say == '\0') {
                EXPECT_EQ(step.say, "");
            } else {
                EXPECT_NE(step.say.find(row.say), std::string::npos) << step.say;
            }
            EXPECT_EQ(step.settle, row.settle);
            // step.settle marks the single step that lets the requests go, while settled() stays
            // true from then on. Keeping the sum here checks the two against each other on every
            // row.
            settled = settled || step.settle;
            EXPECT_EQ(supervisor.settled(), settled);
            if (step.action == A::sleep) {
                // wake_at is a point in time, not a delay, so the time of the report is taken off.
                // The match is exact: the waits are 20 ms while something is about to change and
                // 2000 ms otherwise.
                EXPECT_EQ(step.wake_at - now, milliseconds(row.wake_in_ms));
            }
        }
    }
}

// A report that does not fit the pending step is a mistake in the calling code, so it throws
// std::logic_error instead of moving to some state.
TEST(LocalServiceSupervisor, AnOutcomeOfAnotherStepIsAFault) {
    const auto t0 = Sup::Clock::time_point{};
    Sup supervisor(kOrigin, true, t0);
    // A new supervisor waits for the answer to a probe; the outcome of a lock does not fit it.
    EXPECT_THROW(supervisor.report(kLocked, t0), std::logic_error);

    // Without a binary to start, a service that answers leaves nothing to look after, so one
    // report leads straight to finish.
    Sup finished(kOrigin, false, t0);
    finished.report(kYes, t0);
    ASSERT_EQ(finished.next().action, A::finish);
    // Finish is the end: even Done, which other steps accept, is refused after it. A caller has to
    // leave its loop on this action and not report it.
    EXPECT_THROW(finished.report(kDone, t0), std::logic_error);
}

} // namespace
} // namespace orvane
