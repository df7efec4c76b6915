#pragma once
// The URL opener: hands admitted URLs to the desktop's default handler. The launch
// itself is the platform's (a UrlLauncher); it runs on the service's worker thread.
#include "dispatcher.h"
#include "service.h"
#include "work_queue.h"

#include <functional>
#include <memory>

namespace orvane {

// Opens url with the default handler of its scheme. Called on a worker thread.
using UrlLauncher = std::function<Result<std::monostate>(const std::string& url)>;

class UrlOpenerService final : public Service {
  public:
    UrlOpenerService(UrlLauncher launcher, Dispatcher& dispatcher);

    std::vector<std::string> operations() const override;
    void call(std::string_view op, const nlohmann::json& args, Reply reply) override;

  private:
    UrlLauncher m_launcher;
    Dispatcher& m_dispatcher;
    WorkQueue m_worker;
};

} // namespace orvane
