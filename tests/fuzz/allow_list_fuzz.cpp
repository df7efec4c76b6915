// The URL-pattern matcher and the HTTP allow-list. What the list admits must be what
// libcurl dials: its own parse of the URL sent gives the admitted host and port.
#include "core/http_allow_list.h"
#include "core/http_url.h"
#include "core/url_pattern.h"
#include "fuzz_check.h"

#include <curl/curl.h>

#include <algorithm>
#include <string>

using namespace orvane;

namespace {

// Owns one libcurl URL handle for the length of a check.
struct CurlUrl {
    CURLU* handle = curl_url();
    ~CurlUrl() { curl_url_cleanup(handle); }
    // A part that is absent or cannot be read comes back as an empty string. libcurl allocates the
    // text, so it is copied and then released with curl_free.
    std::string part(CURLUPart what, unsigned flags = 0) const {
        char* value = nullptr;
        if (curl_url_get(handle, what, &value, flags) != CURLUE_OK)
            return {};
        std::string out = value;
        curl_free(value);
        return out;
    }
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

// Input with a newline first tests the matcher; the whole input then goes through the allow-list
// check as well.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    // "glob\nurl": the matcher on its own, against a plain reference for single-star globs.
    if (const auto newline = text.find('\n'); newline != std::string_view::npos) {
        const auto glob = text.substr(0, newline);
        const auto subject = text.substr(newline + 1);
        const bool matched = glob_matches(glob, subject);
        if (std::count(glob.begin(), glob.end(), '*') == 1) {
            const auto star = glob.find('*');
            const auto head = glob.substr(0, star), tail = glob.substr(star + 1);
            // The size test keeps head and tail from overlapping: "ab*ba" must not match "aba",
            // which starts with "ab" and ends with "ba" but has 3 characters, not 4.
            FUZZ_CHECK(matched == (subject.size() >= head.size() + tail.size() &&
                                   subject.starts_with(head) && subject.ends_with(tail)));
        } else if (glob.find('*') == std::string_view::npos) {
            FUZZ_CHECK(matched == (glob == subject));
        }
        // When the glob half is accepted as an origin, it must also parse as a URL, and the
        // pattern made from it must match that URL.
        if (auto pattern = pattern_for_origin(glob)) {
            const auto origin = parse_http_url(glob);
            FUZZ_CHECK(origin.ok() && pattern.value().matches(origin.value()));
        }
    }

    static const HttpAllowList list = HttpAllowList::for_service_origin("https://api.orvane.test");
    const auto url = parse_http_url(text);
    if (!url || !list.admits(url.value()))
        return 0;
    // libcurl gets the serialized form, not the raw input, since that is the text that is sent.
    const std::string wire = url.value().serialize();
    CurlUrl curl;
    FUZZ_CHECK(curl_url_set(curl.handle, CURLUPART_URL, wire.c_str(), 0) == CURLUE_OK);
    const std::string host = lower(curl.part(CURLUPART_HOST));
    // The flag makes libcurl fill in the scheme's default, so an https URL without a port gives
    // "443" and not an empty string.
    const std::string port = curl.part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    const std::string scheme = curl.part(CURLUPART_SCHEME);
    if (url.value().scheme == "https") {
        FUZZ_CHECK(scheme == "https" && host == "api.orvane.test" && port == "443");
    } else {
        // Besides the https origin it was given, the list may admit only http on localhost port
        // 3000; any other admitted URL fails here.
        FUZZ_CHECK(scheme == "http" && host == "localhost" && port == "3000");
    }
    return 0;
}
