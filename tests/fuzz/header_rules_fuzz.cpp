// The header rules of outgoing requests. Input: a method line, then "name: value" lines.
// What is sent never carries a forbidden header the page gave, nor a byte that could end
// a header line, and carries exactly the one origin of the shell.
#include "core/http_request_rules.h"
#include "fuzz_check.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const auto method = normalize_method(lines.front());
    if (method)
        FUZZ_CHECK(normalize_method(method.value()).value() == method.value());

    HeaderList given;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].find(':');
        given.emplace_back(lines[i].substr(0, colon),
                           colon == std::string_view::npos ? "" : lines[i].substr(colon + 1));
    }
    const RequestRules rules{"orvane://app", "libcurl/7.88.1"};
    const auto sent =
        outgoing_headers(method ? method.value() : "GET", given, (size & 1) != 0, rules);
    if (!sent)
        return 0;
    int origins = 0;
    for (const auto& [name, value] : sent.value()) {
        for (char c : value)
            FUZZ_CHECK(c != '\0' && c != '\r' && c != '\n');
        FUZZ_CHECK(!name.empty());
        if (header_name_equals(name, "origin")) {
            ++origins;
            FUZZ_CHECK(value == "orvane://app");
        }
        const bool added_by_shell = (name == "origin") ||
                                    (name == "content-length" && value == "0") ||
                                    (name == "accept-encoding" && value == "identity");
        FUZZ_CHECK(added_by_shell || !is_forbidden_request_header(name));
    }
    FUZZ_CHECK(origins == 1);
    return 0;
}
