#pragma once
// Maps operation names to the services that answer them. Filled once at start-up on the
// main thread, read-only afterwards.
#include "service.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {

class ServiceRegistry {
  public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // Takes ownership. Throws std::logic_error when an operation is already registered or
    // is not one the operation table offers (bridge_operations.h): no service answers a
    // name the grant does not know.
    void add(std::unique_ptr<Service> service);

    // The service answering op, or nullptr.
    Service* find(std::string_view op) const;

    // Offered operations (bridge_operations.h) that no registered service answers yet.
    std::vector<std::string_view> unanswered_offered() const;

    // Operation names in registration order (services in the order they were added).
    const std::vector<std::string>& operations() const { return m_operations; }

  private:
    std::vector<std::unique_ptr<Service>> m_services;
    std::unordered_map<std::string, Service*> m_by_operation;
    std::vector<std::string> m_operations;
};

} // namespace orvane
