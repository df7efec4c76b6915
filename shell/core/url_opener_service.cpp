/*
 * Serves two kinds of call, opening a URL and revealing an exported file. Both check their
 * arguments and whether the target is allowed on the calling thread, and reply with an error at
 * once when it is refused. An admitted target becomes a task on the one worker queue, where the
 * launcher or the revealer runs, and success is answered with null.
 */
#include "url_opener_service.h"

#include "bridge_operations.h"
#include "opener_allow_list.h"
#include "service_args.h"

namespace orvane {

UrlOpenerService::UrlOpenerService(UrlLauncher launcher, ItemRevealer revealer,
                                   std::shared_ptr<const ExportedFiles> exported,
                                   Dispatcher& dispatcher)
    : m_launcher(std::move(launcher)), m_revealer(std::move(revealer)),
      m_exported(std::move(exported)), m_dispatcher(dispatcher) {}

std::vector<std::string> UrlOpenerService::operations() const {
    return offered_operations(kUrlOpenerPermissions);
}

void UrlOpenerService::call(std::string_view op, const nlohmann::json& args, Reply reply) {
    if (op == ops::kOpenerRevealItemInDir)
        return reveal(op, args, std::move(reply));
    // Any operation other than the reveal one lands here, so a further name in the permission set
    // needs its own branch above.
    open_url(op, args, std::move(reply));
}

void UrlOpenerService::open_url(std::string_view op, const nlohmann::json& args, Reply reply) {
    auto url = required_string(args, "url", op);
    if (!url) {
        reply(url.error());
        return;
    }
    auto with = optional_string(args, "with", op);
    if (!with) {
        reply(with.error());
        return;
    }
    // Any string refuses the call, even an empty one; an absent or null "with" goes on.
    if (with.value().has_value()) {
        reply(make_error("not allowed to open " + url.value() + " with a named application"));
        return;
    }
    if (!opener_admits(url.value())) {
        reply(make_error("not allowed to open " + url.value() +
                         ": the URL matches no pattern of the opener allow-list"));
        return;
    }
    // The URL moves into the task because the local variable ends with this function, possibly
    // before the worker runs. The task also uses this, so the service has to outlive it.
    answer_from_worker_with([this, target = std::move(url.value())] { return m_launcher(target); },
                            std::move(reply));
}

void UrlOpenerService::reveal(std::string_view op, const nlohmann::json& args, Reply reply) {
    auto path = required_string(args, "path", op);
    if (!path)
        return reply(path.error());
    // Only what this run exported: the page never names a file of its own choosing.
    if (!m_exported->contains(path.value()))
        return reply(make_error("not allowed to reveal " + path.value() +
                                ": it is no file exported in this run"));
    answer_from_worker_with([this, target = std::move(path.value())] { return m_revealer(target); },
                            std::move(reply));
}

// Turns a task whose success carries no value into the JSON result that a Reply takes: success
// becomes null, and an error passes through with its text unchanged.
void UrlOpenerService::answer_from_worker_with(std::function<Result<std::monostate>()> task,
                                               Reply reply) {
    answer_from_worker(
        m_worker, m_dispatcher,
        [task = std::move(task)]() -> Result<nlohmann::json> {
            Result<std::monostate> done = task();
            if (!done)
                return done.error();
            return nlohmann::json(nullptr);
        },
        std::move(reply));
}

} // namespace orvane
