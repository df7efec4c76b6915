#pragma once
// The status line and headers of an answer, written from the handler's httplib::Response.
#include <httplib.h>

#include <cstddef>
#include <string>

namespace orvane::service {

// The length of the answer's body: the provider's declared length or the body's size.
std::size_t body_length(const httplib::Response& res);

// The head of the answer, ending with the blank line. Headers whose name or value holds a
// line break are left out, so no handler can split the answer.
std::string response_head(const httplib::Response& res, bool close, bool http10);

} // namespace orvane::service
