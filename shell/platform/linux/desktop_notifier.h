#pragma once
// Freedesktop notifications through libnotify, sent as application `app_name`.
#include "core/notification_service.h"

#include <string>

namespace orvane {

// Initialises libnotify (main thread); the returned notifier may run on any one thread.
Notifier make_desktop_notifier(const std::string& app_name);

} // namespace orvane
