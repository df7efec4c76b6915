// Base64: encoding then decoding is the identity, and what decodes re-encodes to text
// that decodes to the same bytes.
#include "core/base64.h"
#include "fuzz_check.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string encoded = base64_encode(data, size);
    FUZZ_CHECK(encoded.size() % 4 == 0);
    const auto round_trip = base64_decode(encoded);
    FUZZ_CHECK(round_trip.ok());
    FUZZ_CHECK(round_trip.value() == std::vector<std::uint8_t>(data, data + size));

    const auto decoded = base64_decode(fuzz::as_text(data, size));
    if (decoded) {
        const auto again = base64_decode(base64_encode(decoded.value()));
        FUZZ_CHECK(again.ok() && again.value() == decoded.value());
    }
    return 0;
}
