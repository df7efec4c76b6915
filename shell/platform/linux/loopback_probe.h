#pragma once
// Whether something accepts a TCP connection at a loopback address: the service listens only
// once it is ready to serve. Blocks for at most limit. Any thread.
#include "core/local_service_plan.h"

#include <chrono>

namespace orvane {

bool loopback_answers(const LoopbackAddress& address, std::chrono::milliseconds limit);

} // namespace orvane
