#pragma once
// What every answer of the server shares: the body limit, JSON texts for the errors that
// httplib answers by itself, the catch-all for exceptions and the request log.
#include "http/log_writer.h"

#include <httplib.h>

#include <cstddef>

namespace orvane::service {

inline constexpr std::size_t kMaxRequestBodyBytes = 64 * 1024;

// The log writer must outlive the server.
void apply_server_policy(httplib::Server& server, LogWriter& log);

} // namespace orvane::service
