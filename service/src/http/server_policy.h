#pragma once
// What every answer of the server shares: JSON texts for the errors the HTTP layer answers
// by itself, the guard's refusals, 404 for a request no route takes, and the catch-all for
// exceptions.
#include "core/wait_scope.h"
#include "http/request_guard.h"
#include "http/router.h"

#include <cstddef>
#include <optional>
#include <string>

namespace orvane::service {

// The text of an error answer that the HTTP layer gives without a handler.
std::string text_for_status(int status);
// The text of a 413 for a route that takes at most this many bytes.
std::string text_for_body_limit(std::size_t max_body_bytes);

// The 429 of a client with too many password-hashing requests in the server at once.
inline constexpr const char* kTooManyHashingRequestsText =
    "Too many sign-in attempts at once; try again in a moment";

// The guard's refusal, or the route's answer; whatever a handler throws becomes a 500 (but
// WouldWait, which goes to the caller), an unmatched request a 404, and an error answer left
// without a body gets its JSON text.
Response answer_request(const Router& router, const RequestGuard& guard, Request& req);

// The answer when it can be given without waiting for another host; nothing when the route
// would have to wait, which it has then not started.
std::optional<Response> answer_without_waiting(const Router& router, const RequestGuard& guard,
                                               Request& req);

// The answer where waiting for another host is out of reach: what the route would have waited
// for fails at once (the route answers from what it has, or its error).
Response answer_out_of_reach(const Router& router, const RequestGuard& guard, Request& req);

// The answer, with every wait for another host ending by the deadline.
Response answer_by(const Router& router, const RequestGuard& guard, Request& req,
                   SteadyTime deadline);

} // namespace orvane::service
