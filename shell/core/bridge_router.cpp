/*
 * Takes one bridge call through a fixed order: the grant's check, the lookup of the service, then
 * the call itself. A refusal, an operation without a service and an exception each become an
 * answer through the same reply, which dispatch wraps before anything else.
 */
#include "bridge_router.h"

#include <exception>
#include <memory>

namespace orvane {
namespace {

// A reply that lets only its first answer through, so a service that answers and then
// throws cannot answer twice.
Reply once(Reply reply) {
    // The copies of the closure below share this one flag, so an answer through one of them
    // silences the rest.
    auto answered = std::make_shared<bool>(false);
    return [reply = std::move(reply), answered](Result<nlohmann::json> result) {
        if (*answered) {
            return;
        }
        *answered = true;
        reply(std::move(result));
    };
}

} // namespace

// Keeps references, so the registry and the grant must outlive the router.
BridgeRouter::BridgeRouter(const ServiceRegistry& registry, const Grant& grant)
    : m_registry(registry), m_grant(grant) {}

void BridgeRouter::dispatch(const CallContext& context, std::string_view op,
                            const nlohmann::json& args, Reply reply) const {
    Reply answer = once(std::move(reply));
    if (auto refusal = m_grant.check(context, op)) {
        answer(std::move(*refusal));
        return;
    }
    Service* service = m_registry.find(op);
    if (service == nullptr) {
        answer(make_error(std::string(op) + " is not available in this shell"));
        return;
    }
    try {
        // Passed without a move, since the handlers below still need answer.
        service->call(op, args, answer);
    } catch (const std::exception& e) {
        answer(make_error(std::string(op) + " failed: " + e.what()));
    } catch (...) {
        answer(make_error(std::string(op) + " failed"));
    }
}

std::optional<Error> BridgeRouter::admit(const CallContext& context, std::string_view op) const {
    return m_grant.check(context, op);
}

} // namespace orvane
