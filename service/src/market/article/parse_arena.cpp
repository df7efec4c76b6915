/*
 * Serves the parser's allocations from malloc, with a header in front of each block that ties it
 * into a doubly linked list. release can thus unlink a block without a search, and the destructor
 * frees those still linked. Everything allocated here dies with the arena.
 */
#include "market/article/parse_arena.h"

#include <cstdlib>

namespace orvane::service::market {
namespace {
// Blocks keep malloc's alignment after the header.
constexpr std::size_t kHeaderBytes = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t)
                                                                    : 16;
} // namespace

ParseArena::~ParseArena() {
    for (Header* at = m_first; at;) {
        // Read before the free, since the link lies inside the block being freed.
        Header* next = at->next;
        std::free(at);
        at = next;
    }
}

void* ParseArena::allocate(void* arena, std::size_t bytes) {
    auto* self = static_cast<ParseArena*>(arena);
    auto* header = static_cast<Header*>(std::malloc(kHeaderBytes + bytes));
    if (!header)
        return nullptr;
    header->previous = nullptr;
    header->next = self->m_first;
    if (self->m_first)
        self->m_first->previous = header;
    self->m_first = header;
    ++self->m_blocks;
    return reinterpret_cast<char*>(header) + kHeaderBytes;
}

void ParseArena::release(void* arena, void* block) {
    if (!block)
        return;
    auto* self = static_cast<ParseArena*>(arena);
    // Steps back over the header that allocate skipped, so block must be a pointer that allocate
    // returned for this same arena.
    auto* header = reinterpret_cast<Header*>(static_cast<char*>(block) - kHeaderBytes);
    if (header->previous)
        header->previous->next = header->next;
    else
        self->m_first = header->next;
    if (header->next)
        header->next->previous = header->previous;
    --self->m_blocks;
    std::free(header);
}

} // namespace orvane::service::market
