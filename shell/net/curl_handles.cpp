/*
 * Starts libcurl once per process and turns its error codes into exceptions.
 */
#include "curl_handles.h"

#include <mutex>
#include <stdexcept>
#include <string>

namespace orvane::net {

void init_curl_once() {
    static std::once_flag once;
    // A throw leaves the flag unset, so the next call tries the start again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot start");
    });
}

void check(CURLcode code, const char* what) {
    if (code != CURLE_OK)
        throw std::runtime_error(std::string(what) + ": " + curl_easy_strerror(code));
}

void check(CURLMcode code, const char* what) {
    if (code != CURLM_OK)
        throw std::runtime_error(std::string(what) + ": " + curl_multi_strerror(code));
}

} // namespace orvane::net
