#pragma once
// Decodes a data: URL (RFC 2397 as the Fetch standard reads it) locally: no network.
#include "result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct DataUrlBody {
    std::string mime_type; // "text/plain;charset=US-ASCII" when the URL names none
    std::vector<std::uint8_t> bytes;
};

Result<DataUrlBody> decode_data_url(std::string_view url);

} // namespace orvane
