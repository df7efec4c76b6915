#pragma once
// The live market: every read from an upstream provider, behind a cache with a memory bound,
// with concurrent requests for one resource coalesced into one upstream call and a back-off
// when the provider asks for fewer calls (429, 503) or refuses its session. Whatever cannot be had,
// and has no recent enough answer in the cache, throws MarketUnavailable. Inside a WaitScope
// that refuses waiting, whatever would wait for the upstream (or for another caller's upstream
// call) throws WouldWait instead, before it has started anything; where waiting is out of
// reach, it counts as a failed upstream call.
#include "market/live/upstream_backoff.h"
#include "market/live/upstream_http.h"
#include "market/live/yahoo_session.h"
#include "market/market_source.h"

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvane::service::market {

// How long each kind of answer is served from the cache before it is asked for again.
struct CacheTimes {
    std::int64_t quote_open_ms = 5'000;        // while its market is in its regular session
    std::int64_t quote_closed_ms = 60'000;     // before and after, and while closed
    std::int64_t chart_intraday_ms = 60'000;   // 1d and 5d
    std::int64_t chart_month_ms = 10 * 60'000; // 1mo
    std::int64_t chart_daily_ms = 3'600'000;   // 6mo, 1y, 5y and max
    std::int64_t summary_ms = 6 * 3'600'000;
    std::int64_t search_ms = 10 * 60'000;
    std::int64_t movers_ms = 60'000;
    std::int64_t news_ms = 60'000;
    std::int64_t article_ms = 3'600'000;
    std::int64_t article_failure_ms = 60'000;
    // An expired answer is still served this long after it was fetched while the upstream
    // fails or is backed off from.
    std::int64_t stale_limit_ms = 15 * 60'000;
};

struct LiveSettings {
    // Upstream addresses by name: "yahoo" (the API host) and "yahoo-cookie" (its consent host).
    std::map<std::string, std::string> upstream_bases;
    CacheTimes times;
    std::size_t cache_bytes = 64 * 1024 * 1024;
    std::size_t article_page_bytes = 2 * 1024 * 1024;
    // One deadline for reading an article: every redirect, the page and its extraction.
    std::int64_t article_deadline_ms = 8'000;
    // Article links (and their redirects) may lead to loopback and private addresses; off,
    // only public ones are fetched. The upstream bases are trusted as configured either way.
    bool allow_private_article_hosts = false;
    // Replaces the public-address rule for article links when set (tests).
    std::function<bool(const sockaddr*)> article_address_allowed;
    // News items whose articles can be read, at most; each for a day after its last listing.
    std::size_t news_index_items = 10'000;
    HttpSettings http;
    SessionSettings session; // the cookie and crumb of quotes and summaries
    BackoffSettings backoff;
    std::function<std::int64_t()> clock_ms; // empty: the system clock
};

// The names --upstream-base accepts.
bool is_upstream_name(const std::string& name);

std::unique_ptr<MarketSource> make_live_market(LiveSettings settings);

} // namespace orvane::service::market
