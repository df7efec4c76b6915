#pragma once
// The hash behind the embedded file table's perfect hash, shared by the build-time
// embedder and the run-time lookup. Header-only so the embedder needs no library.
//
// Hash and displace: a key's bucket is asset_hash(key, 0) % n; each bucket stores a
// seed d such that asset_hash(key, d) % n gives every key its own slot.
#include <cstdint>
#include <string_view>

namespace orvane {

// FNV-1a (64 bit) over the seed's bytes, then the key's, with a final mix so that
// nearby seeds give unrelated slots.
constexpr std::uint64_t asset_hash(std::string_view key, std::uint32_t seed) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 0; i < 4; ++i) {
        h ^= (seed >> (8 * i)) & 0xffu;
        h *= 0x100000001b3ull;
    }
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

} // namespace orvane
