#pragma once
// CSV exports: writes the interface's text into the download folder under a name of the
// fixed export form, never over an existing file. The writing runs on the service's
// worker thread; every written path is recorded for the opener.
#include "dispatcher.h"
#include "exported_files.h"
#include "service.h"
#include "work_queue.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace orvane {

struct ExportFolder {
    std::filesystem::path folder; // where the file goes
    std::filesystem::path home;   // shown as "~"
};

// Finds the download folder; called on the worker for each export, so a changed
// user-dirs file counts from the next export on.
using ExportFolderFinder = std::function<ExportFolder()>;

class ExportService final : public Service {
  public:
    ExportService(ExportFolderFinder find_folder, std::shared_ptr<ExportedFiles> exported,
                  Dispatcher& dispatcher);

    std::vector<std::string> operations() const override;
    void call(std::string_view op, const nlohmann::json& args, Reply reply) override;

  private:
    ExportFolderFinder m_find_folder;
    std::shared_ptr<ExportedFiles> m_exported;
    Dispatcher& m_dispatcher;
    WorkQueue m_worker; // last: its thread stops before the members it uses go
};

} // namespace orvane
