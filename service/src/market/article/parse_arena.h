#pragma once
// Memory for one run of the HTML parser. Every block the parser takes is linked into a list,
// so that the whole tree is released in one loop, without the parser's own recursive release
// (which needs stack in proportion to the page's depth), and blocks the parser loses track of
// (as Gumbo does for some malformed doctypes) go back as well.
#include <cstddef>

namespace orvane::service::market {

class ParseArena {
  public:
    ParseArena() = default;
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;
    ~ParseArena();

    // The allocator and deallocator of GumboOptions, with the arena as their userdata.
    static void* allocate(void* arena, std::size_t bytes);
    static void release(void* arena, void* block);

    std::size_t blocks() const { return m_blocks; }

  private:
    struct Header {
        Header* previous;
        Header* next;
    };
    Header* m_first = nullptr;
    std::size_t m_blocks = 0;
};

} // namespace orvane::service::market
