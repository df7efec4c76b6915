/*
 * Simulates prices that are a pure function of instrument and time, with no stored history.
 * daily_bars walks the log price around a growth trend, starting from the base price on the anchor
 * day; compute_intraday fills a session with minute prices that end on that day's close;
 * compute_context adds figures from the preceding year. A call to at finds the session, fetches
 * its context, and through it the path, then reads the values of one minute. Paths and contexts
 * are held in two caches that share one mutex.
 */
#include "market/demo/price_model.h"

#include "market/demo/seeded_random.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvane::service::market {
namespace {

constexpr double kTradingDaysPerYear = 252;
// Without new moves, 0.996 to the power of 250 leaves about 37% of a deviation after 250 trading
// days.
constexpr double kReversionPerDay = 1.0 / 250; // deviations from the trend fade over a year
// The limit applies to each cache by itself; 1500 paths of 35 KB come to about 52 MB.
constexpr std::size_t kMaxCacheEntries = 1500; // a session path takes up to ~35 KB
// Streams of the random numbers, so that the walks do not share values.
constexpr std::uint64_t kDailyStream = 1;
constexpr std::uint64_t kGapStream = 2;
constexpr std::uint64_t kMinuteStream = 3;
constexpr std::uint64_t kVolumeStream = 4;

double daily_sigma(const Instrument& instrument) {
    // Variance adds up over the days, so the deviation scales with the square root: 0.32 a year
    // gives about 0.02 a day.
    return instrument.volatility / std::sqrt(kTradingDaysPerYear);
}

// How far the open may stray from the previous close, in daily standard deviations.
double gap_factor(Hours hours) {
    switch (hours) {
    case Hours::crypto:
        // A factor of 0 makes the open equal to the previous close, since exp(0) is 1.
        return 0;
    case Hours::futures:
    case Hours::fx:
        return 0.05;
    default:
        return 0.3;
    }
}

// The day's random move: partly the US market's common move, partly the instrument's own.
double daily_innovation(const Instrument& instrument, std::uint64_t seed, int day) {
    // All instruments draw the common move from this one seed, which is what makes them move
    // together on the same day.
    static const std::uint64_t market_seed = seed_of("us-stock-market");
    const double own = normal(seed, kDailyStream, day);
    const double r = instrument.market_correlation;
    if (r == 0)
        return own;
    // The squared weights add up to 1, so correlation leaves the volatility unchanged: r = 0.5
    // weighs the market 0.5 and the own move 0.866. parse_instrument keeps r within [-1, 1], as
    // the root requires.
    return r * normal(market_seed, kDailyStream, day) + std::sqrt(1 - r * r) * own;
}

bool trades_on(const Instrument& instrument, int day) {
    return day >= instrument.listed_day && session_on(instrument.hours, day).has_value();
}

double day_volume(const Instrument& instrument, int day, double log_return) {
    if (instrument.average_volume <= 0)
        return 0;
    const std::uint64_t seed = seed_of(instrument.symbol);
    // Measures the day's move in standard deviations. A move of one leaves the last factor below
    // at 1, a move of two raises it to 1.15. The -0.03 roughly offsets the mean of the
    // exponential, which is exp(0.25 * 0.25 / 2), about 1.032.
    const double surprise = std::abs(log_return) / daily_sigma(instrument);
    return std::round(instrument.average_volume *
                      std::exp(0.25 * normal(seed, kVolumeStream, day) - 0.03) *
                      (0.85 + 0.15 * surprise));
}

double mean_of_last(const std::vector<double>& values, std::size_t count) {
    if (values.empty())
        return 0;
    // A shorter history is averaged over what there is.
    const std::size_t n = std::min(count, values.size());
    return std::accumulate(values.end() - static_cast<std::ptrdiff_t>(n), values.end(), 0.0) /
           static_cast<double>(n);
}

} // namespace

std::vector<DailyBar> PriceModel::daily_bars(const Instrument& instrument, int first_day,
                                             int last_day) const {
    first_day = std::max(first_day, instrument.listed_day);
    std::vector<DailyBar> bars;
    if (first_day > last_day)
        return bars;

    const std::uint64_t seed = seed_of(instrument.symbol);
    const double sigma = daily_sigma(instrument);
    const double log_base = std::log(instrument.base_price);
    // The walk starts one trading day early so that the first bar has a return for its volume.
    const int walk_from = first_day - 7;
    // Holds one value per calendar day; days without a session carry the neighbouring value along.
    // The size is positive because an empty range has returned above.
    std::vector<double> deviation(static_cast<std::size_t>(last_day - walk_from + 1));
    auto at = [&](int day) -> double& {
        return deviation[static_cast<std::size_t>(day - walk_from)];
    };

    // Deviation from the trend: zero on the anchor day, stepping once per trading day in both
    // directions away from it, so that the same day always gets the same value.
    double x = 0;
    if (last_day >= m_anchor_day) {
        // The walk has to start at the anchor even if the window lies far beyond it, as each value
        // depends on the one before. Only days inside the window are stored; at would index before
        // the vector for earlier ones.
        for (int day = m_anchor_day + 1; day <= last_day; ++day) {
            if (trades_on(instrument, day))
                x = (1 - kReversionPerDay) * x + sigma * daily_innovation(instrument, seed, day);
            if (day >= walk_from)
                at(day) = x;
        }
    }
    // The backward walk starts from zero again and must not continue from the forward result.
    x = 0;
    // The value is stored before the step, so the anchor day keeps zero and a day's draw shapes
    // the days before it.
    for (int day = m_anchor_day; day >= walk_from; --day) {
        if (day <= last_day)
            at(day) = x;
        if (trades_on(instrument, day))
            x = (1 - kReversionPerDay) * x + sigma * daily_innovation(instrument, seed, day);
    }

    auto close_on = [&](int day) {
        const double trend = instrument.drift * (day - m_anchor_day) / 365.25;
        return std::exp(log_base + trend + at(day));
    };
    double previous = 0;
    for (int day = walk_from; day <= last_day; ++day) {
        // session_on is used here rather than trades_on, so a session before the listing day can
        // still supply the previous close for the first bar's return.
        if (!session_on(instrument.hours, day))
            continue;
        const double close = close_on(day);
        if (day >= first_day) {
            // With no session in the seven days before the first bar there is no previous close,
            // and the return counts as 0.
            const double log_return = previous > 0 ? std::log(close / previous) : 0;
            bars.push_back({day, close, day_volume(instrument, day, log_return)});
        }
        previous = close;
    }
    return bars;
}

// Looks the key up in the cache, or computes the value outside the lock and stores it; a
// full cache is emptied rather than pruned, as every value can be computed again.
template <typename Value, typename Compute>
std::shared_ptr<const Value> PriceModel::cached(Cache<Value>& cache, const CacheKey& key,
                                                Compute compute) const {
    {
        std::shared_lock lock(m_mutex);
        if (auto found = cache.find(key); found != cache.end())
            return found->second;
    }
    // The lock must be released here: compute_context calls intraday, which enters this function
    // again and takes the same mutex. Two threads may compute the same value; emplace keeps the
    // first, and the other caller uses its own equal copy.
    std::shared_ptr<const Value> value = compute();
    std::unique_lock lock(m_mutex);
    // Values already handed out survive the clearing, as their callers hold shared pointers.
    if (cache.size() >= kMaxCacheEntries)
        cache.clear();
    cache.emplace(key, value);
    return value;
}

std::shared_ptr<const IntradayPath> PriceModel::intraday(const Instrument& instrument,
                                                         const Session& session) const {
    // The key holds the instrument's address, not its symbol, so an instrument must stay in place
    // unchanged as long as the model is used.
    return cached(m_paths, CacheKey{&instrument, session.day},
                  [&] { return compute_intraday(instrument, session); });
}

std::shared_ptr<const IntradayPath> PriceModel::compute_intraday(const Instrument& instrument,
                                                                 const Session& session) const {
    const Session before = previous_session(instrument.hours, session);
    const auto bars = daily_bars(instrument, before.day, session.day);
    // Before the listing day there are no bars and the base price stands in. On that day there is
    // just one, so its close also serves as the previous close.
    const double close = bars.empty() ? instrument.base_price : bars.back().close;
    const double previous_close = bars.size() >= 2 ? bars[bars.size() - 2].close : close;

    const std::uint64_t seed = seed_of(instrument.symbol);
    const double sigma = daily_sigma(instrument);
    const double open = previous_close * std::exp(gap_factor(instrument.hours) * sigma *
                                                  normal(seed, kGapStream, session.day));
    const int minutes = session.minutes();
    // One point per minute plus the opening: a session of 390 minutes has 391 points, with the
    // walk at 0 on the first.
    std::vector<double> walk(static_cast<std::size_t>(minutes) + 1, 0.0);
    // Shifting the day by 8 bits leaves the low byte to the stream number, so each day draws its
    // own series: day 20000 uses 5120003.
    for (int i = 1; i <= minutes; ++i)
        walk[static_cast<std::size_t>(i)] =
            walk[static_cast<std::size_t>(i - 1)] +
            normal(seed, kMinuteStream ^ (static_cast<std::uint64_t>(session.day) << 8),
                   static_cast<std::uint64_t>(i));

    auto path = std::make_shared<IntradayPath>();
    path->session = session;
    path->volume = bars.empty() ? 0 : bars.back().volume;
    path->price.resize(walk.size());
    path->high.resize(walk.size());
    path->low.resize(walk.size());
    const double log_open = std::log(open);
    const double log_close = std::log(close);
    // Scales the bridge by session length, so that halfway through a session its standard
    // deviation is 0.35 of the daily one, however many minutes there are.
    const double step = sigma * 0.7 / std::sqrt(static_cast<double>(minutes));
    for (std::size_t i = 0; i < walk.size(); ++i) {
        const double share = static_cast<double>(i) / minutes;
        // Subtracting a growing share of the final value brings the walk to 0 at both ends, so the
        // path starts at the open and lands on the daily close.
        const double bridge = walk[i] - share * walk.back();
        path->price[i] = std::exp(log_open + share * (log_close - log_open) + step * bridge);
        // High and low run up to minute i only, so a snapshot during the session does not reveal
        // later extremes.
        path->high[i] = i == 0 ? path->price[i] : std::max(path->high[i - 1], path->price[i]);
        path->low[i] = i == 0 ? path->price[i] : std::min(path->low[i - 1], path->price[i]);
    }
    return path;
}

std::shared_ptr<const SessionContext> PriceModel::context(const Instrument& instrument,
                                                          const Session& session) const {
    return cached(m_contexts, CacheKey{&instrument, session.day},
                  [&] { return compute_context(instrument, session); });
}

std::shared_ptr<const SessionContext> PriceModel::compute_context(const Instrument& instrument,
                                                                  const Session& session) const {
    auto out = std::make_shared<SessionContext>();
    out->path = intraday(instrument, session);
    // The session's own day is left out, so the previous close and the yearly range do not give
    // away today's close.
    const auto history = daily_bars(instrument, session.day - 366, session.day - 1);
    std::vector<double> closes;
    std::vector<double> volumes;
    for (const auto& bar : history) {
        closes.push_back(bar.close);
        volumes.push_back(bar.volume);
    }
    const double open = out->path->price.front();
    out->previous_close = closes.empty() ? open : closes.back();
    out->year_low = closes.empty() ? open : *std::min_element(closes.begin(), closes.end());
    out->year_high = closes.empty() ? open : *std::max_element(closes.begin(), closes.end());
    out->average_volume_3month = std::round(mean_of_last(volumes, 63));
    out->average_volume_10day = std::round(mean_of_last(volumes, 10));
    // With no history the averages are 0, whereas the previous close and yearly range above fall
    // back to the open.
    out->moving_average_50 = mean_of_last(closes, 50);
    out->moving_average_200 = mean_of_last(closes, 200);
    return out;
}

PriceSnapshot PriceModel::at(const Instrument& instrument, std::int64_t t) const {
    const Session session = latest_session(instrument.hours, t);
    PriceSnapshot snap;
    snap.context = context(instrument, session);
    const auto& path = *snap.context->path;
    const int minutes = session.minutes();
    snap.in_session = t < session.close;
    // Seconds are rounded down to the whole minute: 90 seconds after the open gives minute 1 and a
    // time of open + 60. After the close the snapshot stays on the last point.
    snap.minute = snap.in_session ? static_cast<int>((t - session.open) / 60) : minutes;
    snap.time = snap.in_session ? session.open + snap.minute * std::int64_t{60} : session.close;
    const auto i = static_cast<std::size_t>(snap.minute);
    snap.price = path.price[i];
    snap.high = path.high[i];
    snap.low = path.low[i];
    // Volume builds up evenly: minute 195 of 390 shows half the day's total, and the opening
    // minute shows 0.
    snap.volume = std::round(path.volume * snap.minute / minutes);
    return snap;
}

} // namespace orvane::service::market
