#include "http/server_policy.h"

#include "http/reply.h"
#include "http/request_log.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

namespace orvane::service {

namespace {

// Connections are kept alive, and each one holds a worker while open, so the pool is
// sized for many concurrent clients rather than for the number of cores.
constexpr std::size_t kMinWorkerThreads = 128;
constexpr std::size_t kKeepAliveRequests = 1000;

std::string text_for_status(int status) {
    switch (status) {
    case 400:
        return "Bad request";
    case 404:
        return "Not found";
    case 405:
        return "Method not allowed";
    case 413:
        return "Request body is larger than 64 KiB";
    case 414:
        return "Request URI is too long";
    default:
        return "Request failed";
    }
}

void log_failure(const std::string& what) {
    const auto line = "request failed: " + what + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace

void apply_server_policy(httplib::Server& server, LogWriter& log) {
    const auto workers =
        std::max<std::size_t>(kMinWorkerThreads, 4 * std::thread::hardware_concurrency());
    server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    server.set_payload_max_length(kMaxRequestBodyBytes);
    server.set_keep_alive_max_count(kKeepAliveRequests);
    server.set_tcp_nodelay(true);
    // httplib's default also sets SO_REUSEPORT, which would let a second process bind a
    // port already in use and take part of its connections.
    server.set_socket_options([](socket_t socket) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });

    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        note_request_start();
        // httplib applies the body limit to a declared length only; a chunked body could
        // grow without bound, so one is refused before it is read.
        if (req.has_header("Transfer-Encoding")) {
            reply_error(res, 411, "Request body must be sent with a Content-Length");
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            reply_error(res, res.status, text_for_status(res.status));
    });
    // The one catch-all of the service: whatever a route throws becomes a 500 answer.
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr thrown) {
            try {
                std::rethrow_exception(thrown);
            } catch (const std::exception& error) {
                log_failure(error.what());
            } catch (...) {
                log_failure("unknown exception");
            }
            reply_error(res, 500, "Internal error");
        });
    server.set_logger([&log](const httplib::Request& req, const httplib::Response& res) {
        log_request(log, req, res);
    });
}

} // namespace orvane::service
