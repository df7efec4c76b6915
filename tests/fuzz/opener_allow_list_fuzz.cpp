// The opener's allow-list: exactly the URLs that begin with one of its four prefixes.
#include "core/opener_allow_list.h"
#include "fuzz_check.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto url = fuzz::as_text(data, size);
    const bool expected = url.starts_with("mailto:") || url.starts_with("tel:") ||
                          url.starts_with("http://") || url.starts_with("https://");
    FUZZ_CHECK(opener_admits(url) == expected);
    return 0;
}
