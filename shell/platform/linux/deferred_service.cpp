#include "deferred_service.h"

#include <exception>
#include <system_error>

namespace orvane {

DeferredService::DeferredService(std::string name, std::vector<std::string> operations, Make make,
                                 Fail fail)
    : m_name(std::move(name)), m_operations(std::move(operations)), m_make(std::move(make)),
      m_fail(std::move(fail)) {}

void DeferredService::start() {
    if (m_service || m_pending.valid() || !m_make) {
        return;
    }
    try {
        m_pending = std::async(std::launch::async, m_make);
    } catch (const std::system_error&) {
        // No thread: set_up() builds it on the main thread instead.
    }
}

DeferredService::~DeferredService() {
    // A setup still running is waited for; what it built is destroyed here, on the main
    // thread, like any other service.
    if (m_pending.valid()) {
        try {
            m_pending.get();
        } catch (...) {
        }
    }
}

bool DeferredService::set_up() {
    if (m_service) {
        return true;
    }
    if (!m_failure.empty()) {
        return false;
    }
    std::unique_ptr<Service> service;
    try {
        service = m_pending.valid() ? m_pending.get() : m_make();
        if (!service) {
            m_failure = "no service was made";
        } else if (service->operations() != m_operations) {
            m_failure = "it answers other operations than were declared";
        }
    } catch (const std::exception& e) {
        m_failure = e.what();
    } catch (...) {
        m_failure = "unknown error";
    }
    m_make = nullptr; // lets go of whatever the setup captured
    if (m_failure.empty()) {
        m_service = std::move(service);
        return true;
    }
    m_failure = "the " + m_name + " service cannot be set up: " + m_failure;
    m_fail(m_failure);
    return false;
}

void DeferredService::call(std::string_view op, const nlohmann::json& args, Reply reply) {
    if (!set_up()) {
        return reply(make_error(m_failure));
    }
    m_service->call(op, args, std::move(reply));
}

} // namespace orvane
