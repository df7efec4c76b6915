#pragma once
// Fetching a publisher's page for the article reader. Redirects are followed here, hop by
// hop (at most five, http and https only), so that every address is judged: unless private
// hosts are allowed, each hop may only connect to a public address (address_rules.h), judged
// on the address being dialled, after name resolution, so that a name that resolves
// differently between a check and the connect cannot pass. Credentials in a link are dropped,
// never sent. The whole fetch ends by one deadline.
#include "market/live/upstream_http.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace orvane::service::market {

struct PageFetchSettings {
    std::size_t max_bytes = 2 * 1024 * 1024;
    int max_redirects = 5;
    bool allow_private_hosts = false;
    // Replaces the public-address rule when set (tests name their own "public" hosts).
    std::function<bool(const sockaddr*)> address_allowed;
};

struct FetchedPage {
    enum class Outcome { fetched, failed, refused };
    Outcome outcome = Outcome::failed;
    int status = 0;
    std::string body;
    std::string content_type;
};

// The link without user name and password; empty when it is not an http(s) URL.
std::string page_address(const std::string& link);

// Thread rule: safe to call from many threads at once.
class PageFetcher {
  public:
    PageFetcher(HttpSettings http, PageFetchSettings settings);
    FetchedPage fetch(const std::string& link,
                      std::chrono::steady_clock::time_point deadline) const;

  private:
    PageFetchSettings m_settings;
    UpstreamHttp m_http; // connections of its own: none opened for the provider is reused
};

} // namespace orvane::service::market
