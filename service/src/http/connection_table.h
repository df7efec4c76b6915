#pragma once
// Which connections the server holds open, by client address, and which of them are idle
// (kept alive, waiting for their next request), oldest idle first. It decides whether a new
// connection is admitted: never beyond the per-address cap; beyond the total cap only in the
// place of the connection idle longest, which the server then closes.
// Thread rule: every member may be called from any thread.
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvane::service {

class ConnectionTable {
  public:
    ConnectionTable(std::size_t max_total, std::size_t max_per_address);

    struct Admission {
        std::uint64_t id = 0; // 0: refused
        // The idle connection to close in its place, when the total cap was reached.
        std::optional<std::uint64_t> evict;
    };
    // capped: whether the per-address cap applies (not to a trusted proxy's connections).
    Admission admit(const std::string& address, bool capped = true);
    void set_idle(std::uint64_t id, bool idle);
    void forget(std::uint64_t id);

    std::size_t open() const;

  private:
    struct Entry {
        std::string address;
        bool evicted = false;
        std::optional<std::list<std::uint64_t>::iterator> idle;
    };

    const std::size_t m_max_total;
    const std::size_t m_max_per_address;
    mutable std::mutex m_mutex;
    std::unordered_map<std::uint64_t, Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_per_address;
    std::list<std::uint64_t> m_idle; // longest idle first
    // Evicted connections still open: their slots are already given to others.
    std::size_t m_evicting = 0;
    std::uint64_t m_next_id = 0;
};

} // namespace orvane::service
