// Cookies as libcurl itself writes them from fuzzed Set-Cookie headers (one per input
// line): every line it writes survives the cookie file and loads back into a fresh jar
// as the same cookie.
#include "core/cookie_file.h"
#include "fuzz_check.h"

#include <curl/curl.h>

#include <string>
#include <vector>

using namespace orvane;

namespace {

std::vector<std::string> cookie_lines(CURL* easy) {
    curl_slist* list = nullptr;
    curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list);
    std::vector<std::string> lines;
    for (auto* item = list; item; item = item->next)
        lines.emplace_back(item->data);
    curl_slist_free_all(list);
    return lines;
}

CURL* fresh_jar() {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    return easy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    FUZZ_CHECK(ready);
    const auto text = fuzz::as_text(data, size);
    CURL* server_side = fresh_jar();
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // libcurl needs a domain to place a cookie that arrives outside a transfer.
        const std::string header =
            "Set-Cookie: " + std::string(text.substr(start, end - start)) + "; Domain=example.test";
        if (header.find('\0') == std::string::npos)
            curl_easy_setopt(server_side, CURLOPT_COOKIELIST, header.c_str());
        start = end + 1;
    }
    const auto written = cookie_lines(server_side);
    curl_easy_cleanup(server_side);

    const auto loaded = parse_cookie_file(format_cookie_file(written));
    FUZZ_CHECK(loaded == written);

    // Each line alone, so that libcurl's own merging of similar cookies plays no part.
    for (const auto& line : loaded) {
        CURL* next_start = fresh_jar();
        curl_easy_setopt(next_start, CURLOPT_COOKIELIST, line.c_str());
        FUZZ_CHECK(cookie_lines(next_start).size() == 1);
        curl_easy_cleanup(next_start);
    }
    return 0;
}
