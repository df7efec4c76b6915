#pragma once
// Owning handles for libcurl's C objects.
#include <curl/curl.h>

#include <memory>

namespace orvane::net {

struct CurlEasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct CurlShareDeleter {
    void operator()(CURLSH* h) const { curl_share_cleanup(h); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlShare = std::unique_ptr<CURLSH, CurlShareDeleter>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// Runs curl_global_init once per process; call before the worker thread starts.
void init_curl_once();

// Throws std::runtime_error "<what>: <libcurl's text>" unless the code is OK.
void check(CURLcode code, const char* what);
void check(CURLMcode code, const char* what);

} // namespace orvane::net
