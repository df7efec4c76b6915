#pragma once
// How the shell's allocator hands memory back. Call first thing, before any threads start.
namespace orvane {

// Large blocks (a bridge answer's chunk of megabytes, a response body being read) are
// mapped on their own and returned to the system when freed. glibc would otherwise raise
// its mapping threshold after the first such block is freed and keep later ones in its
// heaps, where the shell holds on to tens of megabytes under steady traffic.
void return_large_blocks_promptly();

} // namespace orvane
