#pragma once
// Desktop notifications: the permission is always granted; showing is the platform's
// (a Notifier) and runs on the service's worker thread.
#include "dispatcher.h"
#include "service.h"
#include "work_queue.h"

#include <functional>

namespace orvane {

// Shows one notification. Called on a worker thread.
using Notifier =
    std::function<Result<std::monostate>(const std::string& title, const std::string& body)>;

class NotificationService final : public Service {
  public:
    NotificationService(Notifier notifier, Dispatcher& dispatcher);

    std::vector<std::string> operations() const override;
    void call(std::string_view op, const nlohmann::json& args, Reply reply) override;

  private:
    void notify(std::string_view op, const nlohmann::json& args, Reply reply);

    Notifier m_notifier;
    Dispatcher& m_dispatcher;
    WorkQueue m_worker;
};

} // namespace orvane
