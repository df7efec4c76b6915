#pragma once
// Whether, and until when, the work running on this thread may wait for other hosts. The
// server first tries a read that may wait on one of its I/O threads with waiting refused, so
// that an answer already at hand (a cached quote) costs no pool thread and waits for nobody;
// code that would have to wait throws WouldWait there, and the server runs the request again
// on the upstream pool, where every call to another host ends by one deadline. When that pool
// has no room left, the request runs once more where waiting is out of reach: code that would
// wait fails as though its host had not answered, so that what is cached can still be served.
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
    // Waiting is refused on this thread while the scope is open: WouldWait.
    static WaitScope refused() { return WaitScope(State{Kind::refused, std::nullopt}); }
    // No thread is left to wait on: code that would wait fails instead.
    static WaitScope out_of_reach() { return WaitScope(State{Kind::out_of_reach, std::nullopt}); }
    // Waiting is allowed, and every wait for another host ends by the deadline.
    static WaitScope until(SteadyTime deadline) {
        return WaitScope(State{Kind::allowed, deadline});
    }

    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
    ~WaitScope();

    enum class Kind { allowed, refused, out_of_reach };
    struct State {
        Kind kind = Kind::allowed;
        std::optional<SteadyTime> deadline;
    };

  private:
    explicit WaitScope(State state);

    State m_previous;
};

// Call before anything that waits for another host: throws WouldWait where waiting is
// refused, and yields false where it is out of reach (the caller then fails as though the
// host had not answered); true where it may wait.
bool may_wait();
// The deadline of waits on this thread; nothing when none was set.
std::optional<SteadyTime> waiting_deadline();

} // namespace orvane::service
