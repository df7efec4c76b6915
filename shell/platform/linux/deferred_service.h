#pragma once
// A service set up once the window exists, on a thread of its own, so that it
// costs the window nothing: its operations are declared up front and the registry routes
// to it at once. start() begins the setup in the background; set_up() (after the first
// load) or the first call takes it over, whichever comes first, and builds it there and
// then when it was never started. A call that arrives early waits for the setup: it
// never fails for being early. Main thread only, apart from the setup itself.
#include "core/service.h"

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

class DeferredService final : public Service {
  public:
    // Builds the service; may run on another thread, so it must not touch GTK.
    using Make = std::function<std::unique_ptr<Service>()>;
    // Hears why the service cannot be set up (the text names it); the shell aborts there.
    // Should it return, the call that took over the setup is answered with that text.
    using Fail = std::function<void(const std::string& message)>;

    DeferredService(std::string name, std::vector<std::string> operations, Make make, Fail fail);
    ~DeferredService() override;
    DeferredService(const DeferredService&) = delete;
    DeferredService& operator=(const DeferredService&) = delete;

    std::vector<std::string> operations() const override { return m_operations; }
    void call(std::string_view op, const nlohmann::json& args, Reply reply) override;

    // Runs make on its own thread, once (when no thread can be had, set_up() runs it).
    void start();
    // Waits for the setup unless it is done. Returns false after reporting a failure: the
    // setup threw, or the service answers other operations than were declared.
    bool set_up();
    bool is_set_up() const { return m_service != nullptr; }

  private:
    std::string m_name;
    std::vector<std::string> m_operations;
    Make m_make;
    Fail m_fail;
    std::future<std::unique_ptr<Service>> m_pending;
    std::unique_ptr<Service> m_service;
    std::string m_failure; // set once a setup has failed: it is not tried again
};

} // namespace orvane
