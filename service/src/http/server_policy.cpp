/*
 * Turns a request into exactly one answer or a signal that it would have to wait. answer_request
 * runs the guard, the router and the exception mapping; the three functions after it call it under
 * a different WaitScope, which sets how waits behave during the call. Failure details go to
 * standard error, while the client sees only a general text.
 */
#include "http/server_policy.h"

#include "db/connection.h"
#include "http/http_limits.h"
#include "http/reply.h"

#include <unistd.h>

#include <string>

namespace orvane::service {

namespace {

void log_failure(const std::string& what) {
    const auto line = "request failed: " + what + "\n";
    // The line is built whole and handed over in one call, rather than piece by piece. The result
    // is dropped because a failed log write must not change the answer.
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
        return "Request body is larger than " + std::to_string(kMaxRequestBodyBytes / 1024) +
               " KiB";
    case 414:
        return "Request URI is too long";
    case 417:
        return "Only Expect: 100-continue is supported";
    case 431:
        return "Request headers are too large";
    case 503:
        return "The service is too busy; try again";
    default:
        return "Request failed";
    }
}

std::string text_for_body_limit(std::size_t max_body_bytes) {
    // MiB is used only for whole multiples: 2097152 bytes reads "2 MiB", while 1572864 reads "1536
    // KiB" instead of a rounded figure.
    const bool mebibytes = max_body_bytes >= 1024 * 1024 && max_body_bytes % (1024 * 1024) == 0;
    return "Request body is larger than " +
           (mebibytes ? std::to_string(max_body_bytes / (1024 * 1024)) + " MiB"
                      : std::to_string(max_body_bytes / 1024) + " KiB");
}

Response answer_request(const Router& router, const RequestGuard& guard, Request& req) {
    // Runs before dispatch, so a refused request reaches no handler.
    if (auto refusal = guard.refusal(req))
        return std::move(*refusal);
    // The one catch-all of the service: whatever a route throws becomes a 500 answer, a
    // storage failure a 503.
    try {
        auto res = router.dispatch(req);
        if (!res)
            return reply_error(404, text_for_status(404));
        // The status is kept; only the missing body is filled in.
        if (res->status >= 400 && !res->has_body())
            return reply_error(res->status, text_for_status(res->status));
        return std::move(*res);
    } catch (const WouldWait&) {
        // Must stand before the handlers below: catch (...) would turn the signal into a 500, and
        // answer_without_waiting could not return nothing.
        throw;
    } catch (const db::StorageError& error) {
        // The database cannot be reached or refused the write: nothing was stored, and a
        // retry later may succeed.
        log_failure(error.what());
        return reply_error(503, "Storage is unavailable; try again");
    } catch (const std::exception& error) {
        log_failure(error.what());
    } catch (...) {
        log_failure("unknown exception");
    }
    // Reached only from the last two handlers; the other paths have returned or rethrown.
    return reply_error(500, "Internal error");
}

std::optional<Response> answer_without_waiting(const Router& router, const RequestGuard& guard,
                                               Request& req) {
    // A named local, so that it lasts until the answer is complete.
    const auto scope = WaitScope::refused();
    try {
        return answer_request(router, guard, req);
    } catch (const WouldWait&) {
        // The same req can be answered again afterwards: handlers get it as const, and matching
        // clears path_params before filling them.
        return std::nullopt;
    }
}

Response answer_out_of_reach(const Router& router, const RequestGuard& guard, Request& req) {
    const auto scope = WaitScope::out_of_reach();
    return answer_request(router, guard, req);
}

Response answer_by(const Router& router, const RequestGuard& guard, Request& req,
                   SteadyTime deadline) {
    // The deadline is a fixed point in time, so several waits in one handler share it rather than
    // each getting a full allowance.
    const auto scope = WaitScope::until(deadline);
    return answer_request(router, guard, req);
}

} // namespace orvane::service
