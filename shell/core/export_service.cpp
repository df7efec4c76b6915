/*
 * Checks a page's request to save CSV text, then hands the file work to the worker thread. Bad
 * arguments are answered at once and queue nothing; for a valid request, name and text are moved
 * into the job, which runs after call() has gone on. The job finds the folder, writes the file,
 * records its path and builds the JSON answer that goes out through reply.
 */
#include "export_service.h"

#include "bridge_operations.h"
#include "download_folder.h"
#include "export_name.h"
#include "new_file.h"
#include "service_args.h"

namespace orvane {

ExportService::ExportService(ExportFolderFinder find_folder,
                             std::shared_ptr<ExportedFiles> exported, Dispatcher& dispatcher)
    : m_find_folder(std::move(find_folder)), m_exported(std::move(exported)),
      m_dispatcher(dispatcher) {}

std::vector<std::string> ExportService::operations() const {
    return offered_operations(kExportsPermissions);
}

void ExportService::call(std::string_view op, const nlohmann::json& args, Reply reply) {
    auto name = required_string(args, "name", op);
    if (!name)
        return reply(name.error());
    auto text = required_string(args, "text", op);
    if (!text)
        return reply(text.error());
    // The name is the page's: only the fixed form may reach the file system.
    if (!is_export_name(name.value()))
        return reply(make_error(std::string(op) +
                                ": the name must be orvane-holdings-YYYY-MM-DD.csv or "
                                "orvane-watchlist-YYYY-MM-DD.csv"));
    answer_from_worker(
        m_worker, m_dispatcher,
        [this, name = std::move(name.value()),
         text = std::move(text.value())]() -> Result<nlohmann::json> {
            const ExportFolder where = m_find_folder();
            // write_new_file asks the callback for a name by number n, so it can move on to
            // another name when one is taken.
            auto written = write_new_file(
                where.folder, [&](int n) { return numbered_export_name(name, n); }, text);
            if (!written)
                return make_error("export.save_csv failed: " + written.error().message);
            // Recorded before the answer is built, so the page never holds a path that the opener
            // does not know yet. A failed write records nothing.
            m_exported->add(written.value());
            return nlohmann::json{{"path", written.value().string()},
                                  {"shownPath", shown_path(written.value(), where.home)}};
        },
        std::move(reply));
}

} // namespace orvane
