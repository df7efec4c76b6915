/*
 * Counts places per client under one mutex; a Pass from enter() gives its place back through
 * leave() when destroyed.
 */
#include "http/client_gate.h"

namespace orvane::service {

ClientGate::Pass ClientGate::enter(const std::string& client) {
    std::lock_guard lock(m_mutex);
    auto& inside = m_inside[client];
    if (inside >= m_per_client)
        return {};
    ++inside;
    return Pass(*this, client);
}

void ClientGate::leave(const std::string& client) {
    std::lock_guard lock(m_mutex);
    const auto found = m_inside.find(client);
    // The last place out removes the client's entry.
    if (found != m_inside.end() && --found->second == 0)
        m_inside.erase(found);
}

} // namespace orvane::service
