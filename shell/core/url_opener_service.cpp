#include "url_opener_service.h"

#include "bridge_operations.h"
#include "opener_allow_list.h"
#include "service_args.h"

namespace orvane {

UrlOpenerService::UrlOpenerService(UrlLauncher launcher, Dispatcher& dispatcher)
    : m_launcher(std::move(launcher)), m_dispatcher(dispatcher) {}

std::vector<std::string> UrlOpenerService::operations() const {
    return offered_operations(kUrlOpenerSet);
}

void UrlOpenerService::call(std::string_view op, const nlohmann::json& args, Reply reply) {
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
    if (with.value().has_value()) {
        reply(make_error("not allowed to open " + url.value() + " with a named application"));
        return;
    }
    if (!opener_admits(url.value())) {
        reply(make_error("not allowed to open " + url.value() +
                         ": the URL matches no pattern of the opener allow-list"));
        return;
    }
    answer_from_worker(
        m_worker, m_dispatcher,
        [this, target = std::move(url.value())]() -> Result<nlohmann::json> {
            Result<std::monostate> launched = m_launcher(target);
            if (!launched) {
                return launched.error();
            }
            return nlohmann::json(nullptr);
        },
        std::move(reply));
}

} // namespace orvane
