#pragma once
// Rendered batch-quote answers by symbol list, each valid for one quotes version of its
// source: every dashboard asks for the same list every 30 seconds. A body is immutable once
// stored, so every answer shares the one copy instead of copying 20 KB per request.
// Eviction: when kMaxCachedBatches lists are held and a new one comes, all are dropped; the
// lists in use come back at their next request, and a client that sends ever new lists can
// hold no more than that many bodies.
// Thread rule: find() and store() may be called from any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace orvane::service::market {

inline constexpr std::size_t kMaxCachedBatches = 64;

class BatchCache {
  public:
    using Body = std::shared_ptr<const std::string>;

    // The body stored for this list at this version, or null.
    Body find(const std::string& list, std::int64_t version) const;
    void store(const std::string& list, std::int64_t version, Body body);
    std::size_t size() const;

  private:
    struct Entry {
        std::int64_t version = 0;
        Body body;
    };
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::string, Entry> m_bodies;
};

} // namespace orvane::service::market
