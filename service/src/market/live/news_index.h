#pragma once
// The news items the service has listed, by uuid: what an article request needs to find the
// publisher's page. Kept apart from the response cache, so that large pages stored there never
// push out the items of a listing that is still being served. An item stays while it is
// listed again and for a day after its last listing; past the count bound the item listed
// longest ago goes first.
#include "market/market_types.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::service::market {

// Thread rule: safe to use from many threads at once.
class NewsIndex {
  public:
    NewsIndex(std::size_t max_items, std::int64_t keep_ms);

    // The items of a listing just served: new ones are added, known ones renewed.
    void listed(const std::vector<NewsItem>& items, std::int64_t now_ms);
    std::optional<NewsItem> find(std::string_view uuid, std::int64_t now_ms) const;
    std::size_t size() const;

  private:
    struct Entry {
        NewsItem item;
        std::int64_t listed_ms = 0;
    };
    using Order = std::list<Entry>; // most recently listed first

    const std::size_t m_max_items;
    const std::int64_t m_keep_ms;
    mutable std::mutex m_mutex;
    Order m_order;
    std::unordered_map<std::string, Order::iterator> m_by_uuid;
};

} // namespace orvane::service::market
