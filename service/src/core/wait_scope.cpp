#include "core/wait_scope.h"

namespace orvane::service {
namespace {

// What the innermost open scope of this thread says; outside any, waiting is allowed.
thread_local bool t_refused = false;
thread_local std::optional<SteadyTime> t_deadline;

} // namespace

WaitScope::WaitScope(State state) : m_previous{t_refused, t_deadline} {
    t_refused = state.refused;
    t_deadline = state.deadline;
}

WaitScope::~WaitScope() {
    t_refused = m_previous.refused;
    t_deadline = m_previous.deadline;
}

void throw_if_waiting_refused() {
    if (t_refused)
        throw WouldWait();
}

std::optional<SteadyTime> waiting_deadline() {
    return t_deadline;
}

} // namespace orvane::service
