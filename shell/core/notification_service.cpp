/*
 * Answers the two permission operations at once with fixed values, and handles a notify in two
 * steps: arguments are checked on the calling thread, then the showing is queued as a task for the
 * worker. An argument error is replied before anything is queued, while a failure of the notifier
 * comes back as the result of the task.
 */
#include "notification_service.h"

#include "bridge_operations.h"
#include "service_args.h"

namespace orvane {

NotificationService::NotificationService(Notifier notifier, Dispatcher& dispatcher)
    : m_notifier(std::move(notifier)), m_dispatcher(dispatcher) {}

std::vector<std::string> NotificationService::operations() const {
    return offered_operations(kNotificationsPermissions);
}

void NotificationService::call(std::string_view op, const nlohmann::json& args, Reply reply) {
    if (op == ops::kNotificationIsPermissionGranted) {
        reply(nlohmann::json(true));
    } else if (op == ops::kNotificationRequestPermission) {
        reply(nlohmann::json("granted"));
    } else if (op == ops::kNotificationNotify) {
        notify(op, args, std::move(reply));
    } else {
        reply(make_error(std::string(op) + " is not an operation of the notification service"));
    }
}

void NotificationService::notify(std::string_view op, const nlohmann::json& args, Reply reply) {
    auto title = required_string(args, "title", op);
    if (!title) {
        reply(title.error());
        return;
    }
    auto body = optional_string(args, "body", op);
    if (!body) {
        reply(body.error());
        return;
    }
    // The task owns its title and body, since args is a reference that need not outlive this call.
    // A missing or null body is shown as an empty string.
    answer_from_worker(
        m_worker, m_dispatcher,
        [this, title = std::move(title.value()),
         body = body.value().value_or("")]() -> Result<nlohmann::json> {
            Result<std::monostate> shown = m_notifier(title, body);
            if (!shown) {
                return make_error("notification.notify failed: " + shown.error().message);
            }
            return nlohmann::json(nullptr);
        },
        std::move(reply));
}

} // namespace orvane
