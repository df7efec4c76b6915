// URL parsing and normalisation: what is parsed once is already normal.
#include "core/http_url.h"
#include "fuzz_check.h"

using namespace orvane;

// Parses the input as a URL, serialises it and parses that text again, which must succeed with the
// same text, host and port.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    (void)url_scheme(text);
    (void)strip_url_text(text);
    (void)percent_decode(text);
    const auto url = parse_http_url(text);
    if (!url)
        return 0;
    const std::string wire = url.value().serialize();
    const auto again = parse_http_url(wire);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value().serialize() == wire);
    FUZZ_CHECK(again.value().host == url.value().host);
    FUZZ_CHECK(again.value().port == url.value().port);
    FUZZ_CHECK(!url.value().path.empty() && url.value().path.front() == '/');
    // A space, control byte, DEL or any byte from 0x80 up left raw in the serialised text fails
    // here.
    for (char c : wire)
        FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F);
    return 0;
}
