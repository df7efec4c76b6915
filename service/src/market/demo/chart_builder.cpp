#include "market/demo/chart_builder.h"

#include "market/demo/calendar.h"
#include "market/demo/price_rounding.h"

#include <algorithm>
#include <cmath>

namespace orvane::service::market {
namespace {

constexpr int kDaysIn6Months = 183;
constexpr int kDaysInYear = 365;
constexpr int kDaysIn5Years = 1826;

// Appends a point unless its time does not advance (sessions that close as the next opens).
// Instruments without a meaningful volume (currencies, most indices) get points without one.
void append(std::vector<ChartPoint>& points, const Instrument& instrument, std::int64_t t,
            double close, double volume) {
    if (!points.empty() && points.back().t >= t)
        return;
    points.push_back({t, close, std::nullopt});
    if (instrument.average_volume > 0)
        points.back().v = std::round(volume);
}

// Samples of one session every `step` minutes up to the minute shown at t, plus its close.
// Each point carries the session's volume spread evenly over the minutes since the last one.
void sample_session(std::vector<ChartPoint>& points, const Instrument& instrument,
                    const IntradayPath& path, int step, std::int64_t t) {
    const Session& s = path.session;
    const int last = t < s.close ? static_cast<int>((t - s.open) / 60) : s.minutes();
    const double per_minute = path.volume / std::max(1, s.minutes());
    int previous = 0;
    auto sample = [&](int minute) {
        append(points, instrument, s.open + minute * std::int64_t{60},
               path.price[static_cast<std::size_t>(minute)],
               per_minute * std::max(1, minute - previous));
        previous = minute;
    };
    for (int minute = 0; minute <= last; minute += step)
        sample(minute);
    sample(last);
}

std::vector<ChartPoint> intraday_chart(const PriceModel& model, const Instrument& instrument,
                                       int sessions_back, int max_days, int step, std::int64_t t) {
    std::vector<Session> sessions{latest_session(instrument.hours, t)};
    while (static_cast<int>(sessions.size()) < sessions_back) {
        const Session before = previous_session(instrument.hours, sessions.back());
        if (before.day < instrument.listed_day || sessions.front().day - before.day > max_days)
            break;
        sessions.push_back(before);
    }
    std::vector<ChartPoint> points;
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
        sample_session(points, instrument, *model.intraday(instrument, *it), step, t);
    return points;
}

// The key that groups days into one point: the day itself, its week or its month.
enum class Grouping { day, week, month };

int group_of(int day, Grouping grouping) {
    switch (grouping) {
    case Grouping::day:
        return day;
    case Grouping::week:
        return floor_div(day + 3, 7); // weeks start on Monday
    case Grouping::month: {
        const CivilDate date = civil_date(day);
        return date.year * 12 + static_cast<int>(date.month);
    }
    }
    return day;
}

// One point per group at the open of its first session, with the group's last close and
// its total volume; the running session counts with the price and volume of the moment.
std::vector<ChartPoint> daily_chart(const PriceModel& model, const Instrument& instrument,
                                    int days_back, Grouping grouping, std::int64_t t) {
    const PriceSnapshot now = model.at(instrument, t);
    const int last_day = now.context->path->session.day;
    auto bars = model.daily_bars(instrument, last_day - days_back, last_day);
    if (!bars.empty()) {
        bars.back().close = now.price;
        bars.back().volume = now.volume;
    }

    std::vector<ChartPoint> points;
    int current_group = 0;
    for (const auto& bar : bars) {
        const int group = group_of(bar.day, grouping);
        if (points.empty() || group != current_group) {
            current_group = group;
            append(points, instrument, session_on(instrument.hours, bar.day)->open, bar.close,
                   bar.volume);
        } else {
            points.back().c = bar.close;
            if (points.back().v)
                *points.back().v += bar.volume;
        }
    }
    return points;
}

std::vector<ChartPoint> unrounded_chart(const PriceModel& model, const Instrument& instrument,
                                        ChartRange range, std::int64_t t) {
    switch (range) {
    case ChartRange::day1:
        return intraday_chart(model, instrument, 1, 0, 5, t);
    case ChartRange::day5:
        return intraday_chart(model, instrument, 5, 9, 15, t);
    case ChartRange::month1:
        return intraday_chart(model, instrument, 31, 30, 60, t);
    case ChartRange::month6:
        return daily_chart(model, instrument, kDaysIn6Months, Grouping::day, t);
    case ChartRange::year1:
        return daily_chart(model, instrument, kDaysInYear, Grouping::day, t);
    case ChartRange::year5:
        return daily_chart(model, instrument, kDaysIn5Years, Grouping::week, t);
    case ChartRange::max: {
        const int listed_days_ago = floor_div(t, 86400) - instrument.listed_day + 1;
        return daily_chart(model, instrument, listed_days_ago, Grouping::month, t);
    }
    }
    return {};
}

} // namespace

std::vector<ChartPoint> build_chart(const PriceModel& model, const Instrument& instrument,
                                    ChartRange range, std::int64_t t) {
    auto points = unrounded_chart(model, instrument, range, t);
    for (auto& point : points)
        point.c = round_price(instrument, point.c);
    return points;
}

} // namespace orvane::service::market
