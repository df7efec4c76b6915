/*
 * Converts between civil dates and day numbers with std::chrono, and derives zone offsets and UTC
 * times from them. Daylight saving is decided for whole days: the day number gives the year,
 * nth_weekday gives that year's two switch days, and the day is compared with both. A switch day
 * therefore has its new offset from midnight on.
 */
#include "market/demo/calendar.h"

#include <chrono>

namespace orvane::service::market {
namespace {

namespace chr = std::chrono;

// The day of the n-th (1-based) given weekday of a month; n = 0 means the last one.
int nth_weekday(int year, unsigned month, unsigned wday, unsigned n) {
    if (n == 0) {
        const auto last = chr::year_month_weekday_last{chr::year{year}, chr::month{month},
                                                       chr::weekday_last{chr::weekday{wday}}};
        return static_cast<int>(chr::sys_days{last}.time_since_epoch().count());
    }
    const auto nth = chr::year_month_weekday{chr::year{year}, chr::month{month},
                                             chr::weekday_indexed{chr::weekday{wday}, n}};
    return static_cast<int>(chr::sys_days{nth}.time_since_epoch().count());
}

// From the second Sunday of March up to, but not including, the first Sunday of November: in 2024
// from March 10 through November 2.
bool us_daylight_saving(int day) {
    const int year = civil_date(day).year;
    return day >= nth_weekday(year, 3, 0, 2) && day < nth_weekday(year, 11, 0, 1);
}

// From the last Sunday of March up to, but not including, the last Sunday of October: in 2024 from
// March 31 through October 26.
bool uk_summer_time(int day) {
    const int year = civil_date(day).year;
    return day >= nth_weekday(year, 3, 0, 0) && day < nth_weekday(year, 10, 0, 0);
}

} // namespace

int day_number(const CivilDate& date) {
    const chr::year_month_day ymd{chr::year{date.year}, chr::month{date.month}, chr::day{date.day}};
    return static_cast<int>(chr::sys_days{ymd}.time_since_epoch().count());
}

CivilDate civil_date(int day) {
    const chr::year_month_day ymd{chr::sys_days{chr::days{day}}};
    return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day())};
}

unsigned weekday(int day) {
    return chr::weekday{chr::sys_days{chr::days{day}}}.c_encoding();
}

std::optional<int> parse_iso_day(std::string_view text) {
    // Checked first because digits reads fixed positions without a bounds check of its own.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = digits(0, 4);
    const auto month = digits(5, 2);
    const auto mday = digits(8, 2);
    if (!year || !month || !mday)
        return std::nullopt;
    const chr::year_month_day ymd{chr::year{*year}, chr::month{static_cast<unsigned>(*month)},
                                  chr::day{static_cast<unsigned>(*mday)}};
    // Without this check, 2023-02-30 would convert silently to March 2.
    if (!ymd.ok())
        return std::nullopt;
    return static_cast<int>(chr::sys_days{ymd}.time_since_epoch().count());
}

int utc_offset_seconds(Zone zone, int day) {
    constexpr int kHour = 3600;
    switch (zone) {
    case Zone::utc:
        return 0;
    case Zone::new_york:
        return (us_daylight_saving(day) ? -4 : -5) * kHour;
    case Zone::london:
        return uk_summer_time(day) ? kHour : 0;
    case Zone::frankfurt: // the EU changes its clocks on the same days as the UK
        return uk_summer_time(day) ? 2 * kHour : kHour;
    case Zone::tokyo:
        return 9 * kHour;
    case Zone::hong_kong:
        return 8 * kHour;
    }
    return 0;
}

// The offset is subtracted because it leads from UTC to local time: 9:30 in New York (minutes =
// 570) in summer is 34200 + 14400 seconds, or 13:30 UTC. The day is widened first, as day * 86400
// no longer fits 32 bits from day 24856 on.
std::int64_t utc_time(Zone zone, int day, int minutes) {
    return static_cast<std::int64_t>(day) * 86400 + minutes * std::int64_t{60} -
           utc_offset_seconds(zone, day);
}

} // namespace orvane::service::market
