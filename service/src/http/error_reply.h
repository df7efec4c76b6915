#pragma once
// The one mapping from the kind of a failure to the status of its answer; the answer's text
// is the failure's own message. Every route answers its failures through it.
#include "core/result.h"
#include "http/response.h"

namespace orvane::service {

int status_for(ErrorCode code);

Response reply_failure(const Error& error);

} // namespace orvane::service
