#pragma once
// The demo market's prices. Each instrument follows a mean-reverting random walk of daily
// closes around a long-term trend, anchored at its reference price on the anchor day; within
// a session the price moves minute by minute on a bridge from the open to that day's close.
// Everything is a pure function of symbol and time; the caches only save recomputation.
// Thread-safe: the caches are guarded by one reader-writer lock. Instruments are keyed by
// address, so they must outlive the model (the reference table lives for the process).
#include "market/demo/instrument.h"
#include "market/demo/trading_hours.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane::service::market {

struct DailyBar {
    int day = 0;
    double close = 0;
    double volume = 0;
};

// One session, minute by minute: price[0] is the open, price[minutes] the close.
struct IntradayPath {
    Session session;
    std::vector<double> price;
    std::vector<double> high; // highest price up to each minute
    std::vector<double> low;  // lowest price up to each minute
    double volume = 0;        // the whole session's volume
};

// What a session needs from the days before it.
struct SessionContext {
    std::shared_ptr<const IntradayPath> path;
    double previous_close = 0;
    double year_low = 0; // of the closes over the 52 weeks before the session
    double year_high = 0;
    double average_volume_3month = 0;
    double average_volume_10day = 0;
    double moving_average_50 = 0;
    double moving_average_200 = 0;
};

// The market of one instrument at one moment.
struct PriceSnapshot {
    std::shared_ptr<const SessionContext> context;
    bool in_session = false;
    int minute = 0;        // minutes into the session shown (the last one when closed)
    std::int64_t time = 0; // time of the price shown
    double price = 0;
    double high = 0;
    double low = 0;
    double volume = 0; // so far in the session
};

class PriceModel {
  public:
    explicit PriceModel(int anchor_day) : m_anchor_day(anchor_day) {}

    // The trading days in [first_day, last_day] since the listing, ascending.
    std::vector<DailyBar> daily_bars(const Instrument& instrument, int first_day,
                                     int last_day) const;
    std::shared_ptr<const IntradayPath> intraday(const Instrument& instrument,
                                                 const Session& session) const;
    std::shared_ptr<const SessionContext> context(const Instrument& instrument,
                                                  const Session& session) const;
    PriceSnapshot at(const Instrument& instrument, std::int64_t t) const;

  private:
    std::shared_ptr<const IntradayPath> compute_intraday(const Instrument& instrument,
                                                         const Session& session) const;
    std::shared_ptr<const SessionContext> compute_context(const Instrument& instrument,
                                                          const Session& session) const;

    // One instrument's session.
    struct CacheKey {
        const Instrument* instrument;
        int day;
        bool operator==(const CacheKey&) const = default;
    };
    struct CacheKeyHash {
        std::size_t operator()(const CacheKey& key) const {
            return std::hash<const void*>{}(key.instrument) * 31 + std::hash<int>{}(key.day);
        }
    };
    template <typename Value>
    using Cache = std::unordered_map<CacheKey, std::shared_ptr<const Value>, CacheKeyHash>;
    template <typename Value, typename Compute>
    std::shared_ptr<const Value> cached(Cache<Value>& cache, const CacheKey& key,
                                        Compute compute) const;

    int m_anchor_day;
    // Readers share the lock: nearly every look-up finds its entry.
    mutable std::shared_mutex m_mutex;
    mutable Cache<IntradayPath> m_paths;
    mutable Cache<SessionContext> m_contexts;
};

} // namespace orvane::service::market
