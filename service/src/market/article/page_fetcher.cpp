/*
 * Reduces a link to a clean http(s) address and downloads it, taking redirects one request at a
 * time. The first link and each redirect target pass through page_address before they are
 * requested, so scheme and credentials are judged anew at every hop. All hops share one deadline
 * and the address rule settled in the constructor.
 */
#include "market/article/page_fetcher.h"

#include "market/article/address_rules.h"

#include <curl/curl.h>

#include <memory>

namespace orvane::service::market {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Curl allocates the text it returns, so it is copied and then given back with curl_free. A part
// that is absent and a failed call both come out as an empty string.
std::string url_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string out(text);
    curl_free(text);
    return out;
}

} // namespace

std::string page_address(const std::string& link) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, link.c_str(), 0) != CURLUE_OK)
        return {};
    const std::string scheme = url_part(url.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        return {};
    // Setting a part to null removes it, and the URL read back below is rebuilt from the parts
    // that remain.
    curl_url_set(url.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_OPTIONS, nullptr, 0);
    return url_part(url.get(), CURLUPART_URL);
}

PageFetcher::PageFetcher(HttpSettings http, PageFetchSettings settings)
    : m_settings(std::move(settings)), m_http(std::move(http)) {
    // A rule given by the caller wins. With private hosts allowed and no rule given, the function
    // stays empty and goes into the requests that way.
    if (!m_settings.address_allowed && !m_settings.allow_private_hosts)
        m_settings.address_allowed = &is_public_address;
}

FetchedPage PageFetcher::fetch(const std::string& link,
                               std::chrono::steady_clock::time_point deadline) const {
    FetchedPage page;
    std::string address = page_address(link);
    // The first request is hop 0, so max_redirects = 5 allows six requests in all.
    for (int hop = 0; hop <= m_settings.max_redirects && !address.empty(); ++hop) {
        // Measured again for each hop, so time spent on one redirect is taken from the next.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return page;
        HttpRequest request;
        request.url = address;
        request.max_body_bytes = m_settings.max_bytes;
        request.timeout_ms = static_cast<long>(left);
        request.headers.emplace_back("Accept: text/html,application/xhtml+xml");
        request.address_allowed = m_settings.address_allowed;
        request.direct = true; // a proxy would dial the address, out of the rule's reach
        HttpResponse response = m_http.get(request);
        if (response.status == 0) {
            page.outcome = response.address_refused ? FetchedPage::Outcome::refused
                                                    : FetchedPage::Outcome::failed;
            return page;
        }
        // A 3xx answer without a location falls through and counts as fetched, as a 404 does;
        // callers must look at status as well as outcome.
        if (response.status >= 300 && response.status < 400 && !response.location.empty()) {
            address = page_address(response.location);
            continue;
        }
        page.outcome = FetchedPage::Outcome::fetched;
        page.status = response.status;
        page.body = std::move(response.body);
        page.content_type = std::move(response.content_type);
        return page;
    }
    return page; // too many redirects, or one to somewhere else than http(s)
}

} // namespace orvane::service::market
