#pragma once
// One line per request on standard error: time, method, path, status and milliseconds.
// Only the path is written, never the query string, a header or a body, so no password
// or token can reach the log.
#include "http/log_writer.h"

#include <chrono>
#include <string>
#include <string_view>

namespace orvane::service {

// The log line itself; bytes outside printable ASCII in the path are written as %XX.
std::string format_request_line(std::string_view method, std::string_view path, int status,
                                std::chrono::nanoseconds elapsed);

} // namespace orvane::service
