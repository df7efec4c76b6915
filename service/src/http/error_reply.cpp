/*
 * Turns an Error into an HTTP answer: status_for() picks the status from its code, and
 * reply_failure() pairs that with its message.
 */
#include "http/error_reply.h"

#include "http/reply.h"

namespace orvane::service {

int status_for(ErrorCode code) {
    switch (code) {
    case ErrorCode::invalid_input:
        return 400;
    case ErrorCode::unauthorized:
        return 401;
    case ErrorCode::not_found:
        return 404;
    case ErrorCode::conflict:
        return 409;
    case ErrorCode::too_many_requests:
        return 429;
    case ErrorCode::upstream_unavailable:
        return 502;
    case ErrorCode::unavailable:
        return 503;
    }
    // A code that matches no case above is answered as a server error.
    return 500;
}

Response reply_failure(const Error& error) {
    return reply_error(status_for(error.code), error.message);
}

} // namespace orvane::service
