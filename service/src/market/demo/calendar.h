#pragma once
// Civil dates as day numbers (days since 1970-01-01) and the UTC offsets of the market
// time zones the demo market uses. Daylight-saving rules are those in force since 2007.
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::service::market {

struct CivilDate {
    int year = 1970;
    unsigned month = 1; // 1..12
    unsigned day = 1;   // 1..31
};

int day_number(const CivilDate& date);
CivilDate civil_date(int day);
// 0 = Sunday .. 6 = Saturday.
unsigned weekday(int day);
// "YYYY-MM-DD"; nullopt for anything else.
std::optional<int> parse_iso_day(std::string_view text);

enum class Zone { utc, new_york, london, frankfurt, tokyo, hong_kong };

// Seconds to add to UTC for the local time of that zone on that civil day.
int utc_offset_seconds(Zone zone, int day);
// UTC seconds of a local wall-clock time (minutes after midnight) on a civil day.
std::int64_t utc_time(Zone zone, int day, int minutes);

inline int floor_div(std::int64_t value, std::int64_t divisor) {
    std::int64_t q = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --q;
    return static_cast<int>(q);
}

} // namespace orvane::service::market
