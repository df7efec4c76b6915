#pragma once
// Standard base64 (RFC 4648, with padding): how bytes cross the command bridge.
#include "result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

std::string base64_encode(const std::uint8_t* data, std::size_t size);
inline std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
    return base64_encode(bytes.data(), bytes.size());
}

// Rejects characters outside the alphabet, bad padding and a length that is not a
// multiple of four; ASCII white space is ignored.
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

} // namespace orvane
