#include "memory_return.h"

#include <malloc.h>

namespace orvane {

namespace {
// Above this a block gets a mapping of its own; a fixed value also stops glibc's own
// raising of the threshold (up to 32 MiB on 64-bit systems).
constexpr int kMapThresholdBytes = 256 * 1024;
} // namespace

void return_large_blocks_promptly() {
    ::mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
}

} // namespace orvane
