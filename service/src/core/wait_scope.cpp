#include "core/wait_scope.h"

namespace orvane::service {
namespace {

// What the innermost open scope of this thread says; outside any, waiting is allowed.
thread_local WaitScope::State t_state;

} // namespace

WaitScope::WaitScope(State state) : m_previous(t_state) {
    t_state = state;
}

WaitScope::~WaitScope() {
    t_state = m_previous;
}

bool may_wait() {
    if (t_state.kind == WaitScope::Kind::refused)
        throw WouldWait();
    return t_state.kind == WaitScope::Kind::allowed;
}

std::optional<SteadyTime> waiting_deadline() {
    return t_state.deadline;
}

} // namespace orvane::service
