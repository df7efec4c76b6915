#pragma once
// What every answer of the server shares: JSON texts for the errors the HTTP layer answers
// by itself, 404 for a request no route takes, and the catch-all for exceptions.
#include "http/http_limits.h"
#include "http/router.h"

#include <httplib.h>

#include <string>

namespace orvane::service {

// The text of an error answer that the HTTP layer gives without a handler.
std::string text_for_status(int status);

// Routes the request; whatever a handler throws becomes a 500, an unmatched request a 404,
// and an error answer left without a body gets its JSON text.
void answer_request(const Router& router, httplib::Request& req, httplib::Response& res);

} // namespace orvane::service
