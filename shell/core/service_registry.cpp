#include "service_registry.h"

#include <stdexcept>

namespace orvane {

void ServiceRegistry::add(std::unique_ptr<Service> service) {
    if (!service) {
        throw std::logic_error("null service registered");
    }
    const std::vector<std::string> ops = service->operations();
    for (const std::string& op : ops) {
        if (m_by_operation.contains(op)) {
            throw std::logic_error("operation registered twice: " + op);
        }
    }
    for (const std::string& op : ops) {
        m_by_operation.emplace(op, service.get());
        m_operations.push_back(op);
    }
    m_services.push_back(std::move(service));
}

Service* ServiceRegistry::find(std::string_view op) const {
    const auto it = m_by_operation.find(std::string(op));
    return it == m_by_operation.end() ? nullptr : it->second;
}

} // namespace orvane
