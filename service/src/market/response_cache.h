#pragma once
// The live market's memory of upstream answers: each entry is fresh until its own expiry and
// may still be served stale after it; the whole holds at most a byte budget, and the least
// recently used entries go first when it is full. Values are immutable and shared.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvane::service::market {

class ResponseCache {
  public:
    using Value = std::shared_ptr<const void>;

    struct Hit {
        Value value;
        bool fresh = false;
        std::int64_t stored_ms = 0;
    };

    explicit ResponseCache(std::size_t max_bytes) : m_max_bytes(max_bytes) {}

    // The entry whether fresh or not, marked as used.
    std::optional<Hit> find(const std::string& key, std::int64_t now_ms);
    // bytes: about what the value holds. A value larger than the whole budget is not kept.
    void store(const std::string& key, Value value, std::size_t bytes, std::int64_t now_ms,
               std::int64_t fresh_for_ms);

    std::size_t bytes() const;
    std::size_t size() const;

  private:
    struct Entry {
        std::string key;
        Value value;
        std::size_t bytes = 0;
        std::int64_t stored_ms = 0;
        std::int64_t expires_ms = 0;
    };
    void evict_to(std::size_t budget);

    const std::size_t m_max_bytes;
    mutable std::mutex m_mutex;
    std::list<Entry> m_order; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
    std::size_t m_bytes = 0;
};

} // namespace orvane::service::market
