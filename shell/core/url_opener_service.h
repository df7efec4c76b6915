#pragma once
// The URL opener: hands admitted URLs to the desktop's default handler, and shows a file
// that an export wrote in this run in the desktop's file manager. The launch and the
// showing are the platform's (a UrlLauncher, an ItemRevealer); they run on the service's
// worker thread.
#include "dispatcher.h"
#include "exported_files.h"
#include "service.h"
#include "work_queue.h"

#include <functional>
#include <memory>

namespace orvane {

// Opens url with the default handler of its scheme. Called on a worker thread.
using UrlLauncher = std::function<Result<std::monostate>(const std::string& url)>;
// Shows the file at an absolute path in its folder. Called on a worker thread.
using ItemRevealer = std::function<Result<std::monostate>(const std::string& path)>;

class UrlOpenerService final : public Service {
  public:
    UrlOpenerService(UrlLauncher launcher, ItemRevealer revealer,
                     std::shared_ptr<const ExportedFiles> exported, Dispatcher& dispatcher);

    std::vector<std::string> operations() const override;
    void call(std::string_view op, const nlohmann::json& args, Reply reply) override;

  private:
    void open_url(std::string_view op, const nlohmann::json& args, Reply reply);
    void reveal(std::string_view op, const nlohmann::json& args, Reply reply);
    void answer_from_worker_with(std::function<Result<std::monostate>()> task, Reply reply);

    UrlLauncher m_launcher;
    ItemRevealer m_revealer;
    std::shared_ptr<const ExportedFiles> m_exported;
    Dispatcher& m_dispatcher;
    WorkQueue m_worker;
};

} // namespace orvane
