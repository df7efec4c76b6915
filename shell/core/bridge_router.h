#pragma once
// Checks the grant for every bridge call, then hands it to the service that owns its
// operation. Main thread only.
#include "grant.h"
#include "service_registry.h"

namespace orvane {

class BridgeRouter {
  public:
    BridgeRouter(const ServiceRegistry& registry, const Grant& grant);

    // Answers through reply exactly once, whatever the service does: a refused call never
    // reaches a service, and a service that throws rejects the call with the exception's text.
    void dispatch(const CallContext& context, std::string_view op, const nlohmann::json& args,
                  Reply reply) const;

    // The grant's word on a call from context naming op: empty when it may run.
    std::optional<Error> admit(const CallContext& context, std::string_view op) const;

  private:
    const ServiceRegistry& m_registry;
    const Grant& m_grant;
};

} // namespace orvane
