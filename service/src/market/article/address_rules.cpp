#include "market/article/address_rules.h"

#include <arpa/inet.h>

#include <cstdint>
#include <string>

namespace orvane::service::market {
namespace {

struct Block {
    std::uint32_t network;
    int prefix;
};

// IPv4 ranges that are not the public internet (RFC 6890 and its successors).
constexpr Block kNonPublicV4[] = {
    {0x00000000, 8},  // "this network", 0.0.0.0 included
    {0x0A000000, 8},  // private
    {0x64400000, 10}, // shared address space (carrier-grade NAT)
    {0x7F000000, 8},  // loopback
    {0xA9FE0000, 16}, // link-local, cloud metadata services among them
    {0xAC100000, 12}, // private
    {0xC0000000, 24}, // IETF protocol assignments
    {0xC0000200, 24}, // documentation
    {0xC0A80000, 16}, // private
    {0xC6120000, 15}, // benchmarking
    {0xC6336400, 24}, // documentation
    {0xCB007100, 24}, // documentation
    {0xE0000000, 4},  // multicast
    {0xF0000000, 4},  // reserved, the broadcast address included
};

bool in_block(std::uint32_t host_order, const Block& block) {
    const std::uint32_t mask = block.prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - block.prefix);
    return (host_order & mask) == block.network;
}

bool public_v4(std::uint32_t host_order) {
    for (const Block& block : kNonPublicV4)
        if (in_block(host_order, block))
            return false;
    return true;
}

std::uint32_t v4_at(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

bool zeros(const std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

bool is_public_ipv4(const in_addr& address) {
    return public_v4(ntohl(address.s_addr));
}

bool is_public_ipv6(const in6_addr& address) {
    const std::uint8_t* b = address.s6_addr;
    // ::ffff:a.b.c.d (mapped) and ::a.b.c.d (compatible; :: and ::1 among them) reach the
    // IPv4 address they carry, as does the NAT64 prefix 64:ff9b::/96.
    if (zeros(b, 10) && b[10] == 0xFF && b[11] == 0xFF)
        return public_v4(v4_at(b + 12));
    if (zeros(b, 12))
        return public_v4(v4_at(b + 12));
    if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B && zeros(b + 4, 8))
        return public_v4(v4_at(b + 12));
    if (b[0] == 0xFF) // multicast
        return false;
    if ((b[0] & 0xFE) == 0xFC) // unique local fc00::/7
        return false;
    if (b[0] == 0xFE && (b[1] & 0xC0) >= 0x80) // link-local fe80::/10, site-local fec0::/10
        return false;
    if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0D && b[3] == 0xB8) // documentation
        return false;
    return true;
}

bool is_public_address(const sockaddr* address) {
    if (!address)
        return false;
    if (address->sa_family == AF_INET)
        return is_public_ipv4(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    if (address->sa_family == AF_INET6)
        return is_public_ipv6(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

bool is_public_address_text(std::string_view text) {
    const std::string copy(text);
    in_addr v4{};
    if (inet_pton(AF_INET, copy.c_str(), &v4) == 1)
        return is_public_ipv4(v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, copy.c_str(), &v6) == 1)
        return is_public_ipv6(v6);
    return false;
}

} // namespace orvane::service::market
