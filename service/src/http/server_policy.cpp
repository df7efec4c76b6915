#include "http/server_policy.h"

#include "http/reply.h"

#include <unistd.h>

#include <string>

namespace orvane::service {

namespace {

void log_failure(const std::string& what) {
    const auto line = "request failed: " + what + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace

std::string text_for_status(int status) {
    switch (status) {
    case 400:
        return "Bad request";
    case 404:
        return "Not found";
    case 405:
        return "Method not allowed";
    case 411:
        return "Request body must be sent with a Content-Length";
    case 413:
        return "Request body is larger than 64 KiB";
    case 414:
        return "Request URI is too long";
    case 431:
        return "Request headers are too large";
    case 503:
        return "The service is too busy; try again";
    default:
        return "Request failed";
    }
}

void answer_request(const Router& router, httplib::Request& req, httplib::Response& res) {
    // The one catch-all of the service: whatever a route throws becomes a 500 answer.
    try {
        if (!router.dispatch(req, res))
            res.status = 404;
    } catch (const std::exception& error) {
        log_failure(error.what());
        res = httplib::Response();
        reply_error(res, 500, "Internal error");
    } catch (...) {
        log_failure("unknown exception");
        res = httplib::Response();
        reply_error(res, 500, "Internal error");
    }
    if (res.status < 0)
        res.status = 200;
    if (res.status >= 400 && res.body.empty() && !res.content_provider_)
        reply_error(res, res.status, text_for_status(res.status));
}

} // namespace orvane::service
