// data: URLs: the media type answered is already in its parsed form, and bytes written
// as base64 in a data URL come back unchanged.
#include "core/base64.h"
#include "core/http_data_url.h"
#include "core/mime_type.h"
#include "fuzz_check.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    const auto body = decode_data_url(text);
    if (body) {
        const auto reparsed = normalize_mime_type(body.value().mime_type);
        FUZZ_CHECK(reparsed.has_value());
        FUZZ_CHECK(*reparsed == body.value().mime_type);
    }
    if (const auto mime = normalize_mime_type(text))
        FUZZ_CHECK(normalize_mime_type(*mime) == mime);

    const auto wrapped =
        decode_data_url("data:application/octet-stream;base64," + base64_encode(data, size));
    FUZZ_CHECK(wrapped.ok());
    FUZZ_CHECK(wrapped.value().bytes == std::vector<std::uint8_t>(data, data + size));
    FUZZ_CHECK(wrapped.value().mime_type == "application/octet-stream");
    return 0;
}
