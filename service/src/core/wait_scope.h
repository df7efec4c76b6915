#pragma once
// Whether, and until when, the work running on this thread may wait for other hosts. The
// server first tries a read that may wait on one of its I/O threads with waiting refused, so
// that an answer already at hand (a cached quote) costs no pool thread and waits for nobody;
// code that would have to wait throws WouldWait there, and the server runs the request again
// on the upstream pool, where every call to another host ends by one deadline.
// Thread rule: a scope belongs to the thread that opened it; scopes nest.
#include <chrono>
#include <exception>
#include <optional>

namespace orvane::service {

using SteadyTime = std::chrono::steady_clock::time_point;

// Thrown where waiting is refused by code that would have to wait.
class WouldWait : public std::exception {
  public:
    const char* what() const noexcept override { return "the answer has to wait for a host"; }
};

class WaitScope {
  public:
    // Waiting is refused on this thread while the scope is open.
    static WaitScope refused() { return WaitScope(State{true, std::nullopt}); }
    // Waiting is allowed, and every wait for another host ends by the deadline.
    static WaitScope until(SteadyTime deadline) { return WaitScope(State{false, deadline}); }

    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
    ~WaitScope();

  private:
    struct State {
        bool refused = false;
        std::optional<SteadyTime> deadline;
    };
    explicit WaitScope(State state);

    State m_previous;
};

// Throws WouldWait when waiting is refused on this thread; call before anything that waits.
void throw_if_waiting_refused();
// The deadline of waits on this thread; nothing when none was set.
std::optional<SteadyTime> waiting_deadline();

} // namespace orvane::service
