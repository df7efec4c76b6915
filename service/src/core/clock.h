#pragma once
#include <chrono>
#include <cstdint>

namespace orvane::service {

// Seconds since 1970-01-01 UTC, the unit of every stored and sent time.
inline std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace orvane::service
