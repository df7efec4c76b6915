#pragma once
// Error answers for the failures of the domain code.
#include "core/result.h"
#include "http/reply.h"

namespace orvane::service {

inline int status_for(ErrorCode code) {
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
    case ErrorCode::unavailable:
        return 503;
    }
    return 500;
}

inline void reply_failure(httplib::Response& res, const Error& error) {
    reply_error(res, status_for(error.code), error.message);
}

} // namespace orvane::service
