#pragma once
// Stateless pseudo-random numbers: each value is a pure function of a seed and indices, so
// every process (and every caller) sees the same market at the same moment.
#include <cstdint>
#include <string_view>

namespace orvane::service::market {

std::uint64_t seed_of(std::string_view text);
std::uint64_t mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0);
// Uniform in [0, 1).
double uniform(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0);
// Standard normal.
double normal(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0);
// Uniform in [low, high).
double between(std::uint64_t seed, std::uint64_t a, double low, double high);

} // namespace orvane::service::market
