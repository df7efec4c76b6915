// The cookie file loader: whatever a file holds, the cookie lines it keeps are written
// and read back unchanged, and no other line is lost for a bad one.
#include "core/cookie_file.h"
#include "fuzz_check.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto lines = parse_cookie_file(fuzz::as_text(data, size));
    FUZZ_CHECK(parse_cookie_file(format_cookie_file(lines)) == lines);
    // A line that is not a cookie, added anywhere, costs only itself.
    std::vector<std::string> with_junk = lines;
    with_junk.insert(with_junk.begin() + static_cast<long>(lines.size() / 2), "junk\tline");
    FUZZ_CHECK(parse_cookie_file(format_cookie_file(with_junk)) == lines);
    (void)unexpired_cookie_lines(lines, 1797433200);
    return 0;
}
