#pragma once
// The HTTP client service of the command bridge: the operations of the "http-client"
// permission set (bridge_operations.h).
#include "core/dispatcher.h"
#include "core/http_allow_list.h"
#include "core/service.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace orvane::net {

// How long an opened request waits for its send: a page that went away (reloaded, say)
// between the two would otherwise hold a started request's connection and its buffered
// body for ever. Far beyond the page's own gap between them, normally under a millisecond.
inline constexpr std::chrono::milliseconds kUnsentLimit{30000};

struct HttpServiceConfig {
    HttpAllowList allow_list;
    std::filesystem::path cookie_file; // <data folder>/.cookies
    std::string origin;                // sent as Origin, e.g. "orvane://app"
    std::string user_agent;            // empty: libcurl's product token, e.g. "libcurl/7.88.1"
    // How long an opened request waits for its send before it is dropped.
    std::chrono::milliseconds unsent_limit = kUnsentLimit;
};

// Throws std::runtime_error when the cookie file's folder cannot be created or the file
// cannot be opened: the shell cannot start then.
std::unique_ptr<Service> make_http_service(const HttpServiceConfig& config, Dispatcher& dispatcher);

} // namespace orvane::net
