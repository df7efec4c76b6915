/*
 * Hashes a seed and up to two indices into 64 bits and shapes them into uniform or normal values.
 * Nothing is stored between calls, so draws can be made in any order.
 */
#include "market/demo/seeded_random.h"

#include <cmath>
#include <numbers>

namespace orvane::service::market {
namespace {

std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

std::uint64_t seed_of(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325ULL; // FNV-1a
    for (unsigned char ch : text)
        hash = (hash ^ ch) * 0x100000001B3ULL;
    return splitmix(hash);
}

std::uint64_t mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b) {
    // The nested rounds make the position of an index count: (1, 2) and (2, 1) give different
    // bits.
    return splitmix(splitmix(seed ^ splitmix(a)) ^ b);
}

double uniform(std::uint64_t seed, std::uint64_t a, std::uint64_t b) {
    // A double holds 53 significant bits, so the top 53 convert exactly and the largest result
    // stays below 1.
    return static_cast<double>(mix(seed, a, b) >> 11) * 0x1.0p-53;
}

double normal(std::uint64_t seed, std::uint64_t a, std::uint64_t b) {
    const std::uint64_t bits = mix(seed, a, b);
    // Box-Muller needs the logarithm of u1, and the added 1 keeps u1 above zero.
    const double u1 = (static_cast<double>(bits >> 11) + 1.0) * 0x1.0p-53; // (0, 1]
    const double u2 = uniform(bits, 0x5EED);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double between(std::uint64_t seed, std::uint64_t a, double low, double high) {
    return low + (high - low) * uniform(seed, a);
}

} // namespace orvane::service::market
