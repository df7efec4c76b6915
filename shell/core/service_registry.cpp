/*
 * Owns the services and indexes them by operation name, so find() hands out a plain pointer that
 * lives as long as the registry. unanswered_offered() runs the names of the permission sets
 * through find(), which makes its answer complete once the last add() is done.
 */
#include "service_registry.h"

#include "bridge_operations.h"

#include <stdexcept>

namespace orvane {

void ServiceRegistry::add(std::unique_ptr<Service> service) {
    if (!service) {
        throw std::logic_error("null service registered");
    }
    const std::vector<std::string> ops = service->operations();
    // Both checks cover the whole list before the loop below stores a name, so a refused service
    // leaves the registry as it was.
    for (const std::string& op : ops) {
        if (m_by_operation.contains(op)) {
            throw std::logic_error("operation registered twice: " + op);
        }
        if (!is_offered_operation(op)) {
            throw std::logic_error("operation offered by no permission set: " + op);
        }
    }
    for (const std::string& op : ops) {
        m_by_operation.emplace(op, service.get());
        m_operations.push_back(op);
    }
    m_services.push_back(std::move(service));
}

std::vector<std::string_view> ServiceRegistry::unanswered_offered() const {
    std::vector<std::string_view> missing;
    for (const PermissionSet& set : permission_sets())
        for (std::string_view op : set.offered)
            if (find(op) == nullptr)
                missing.push_back(op);
    return missing;
}

Service* ServiceRegistry::find(std::string_view op) const {
    const auto it = m_by_operation.find(std::string(op));
    return it == m_by_operation.end() ? nullptr : it->second;
}

} // namespace orvane
