#pragma once
// The status line and headers of an answer, written from the handler's Response.
#include "http/response.h"

#include <string>

namespace orvane::service {

// The head of the answer, ending with the blank line. Headers whose name or value holds a
// line break are left out, so no handler can split the answer.
std::string response_head(const Response& res, bool close, bool http10);

} // namespace orvane::service
