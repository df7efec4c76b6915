/*
 * Works out when each market trades, turning local opening minutes into UTC seconds. session_on
 * builds the session of one day, latest_session walks back to the newest one that has opened, and
 * previous_session and market_state build on that. Weekends are the only closed days, and crypto
 * has none.
 */
#include "market/demo/trading_hours.h"

#include "market/demo/calendar.h"

namespace orvane::service::market {
namespace {

// US extended hours: from 4:00 to the open and from the close to 20:00 New York time.
constexpr std::int64_t kPreMarketSeconds = std::int64_t{330} * 60;
constexpr std::int64_t kPostMarketSeconds = std::int64_t{4} * 3600;
constexpr int kSaturday = 6;
constexpr int kSunday = 0;

struct LocalHours {
    Zone zone;
    int open_minutes; // after local midnight; negative means the evening before
    int close_minutes;
};

LocalHours local_hours(Hours hours) {
    switch (hours) {
    case Hours::us_equity:
        return {Zone::new_york, 9 * 60 + 30, 16 * 60};
    case Hours::futures:
        // Monday's session runs from 18:00 on Sunday to 17:00 on Monday.
        return {Zone::new_york, -6 * 60, 17 * 60};
    case Hours::fx:
        return {Zone::new_york, -7 * 60, 17 * 60};
    case Hours::crypto:
        // Each session closes at the moment the next one opens, so there is no gap between them.
        return {Zone::utc, 0, 24 * 60};
    case Hours::london:
        return {Zone::london, 8 * 60, 16 * 60 + 30};
    case Hours::xetra:
        return {Zone::frankfurt, 9 * 60, 17 * 60 + 30};
    case Hours::tokyo:
        return {Zone::tokyo, 9 * 60, 15 * 60 + 30};
    case Hours::hong_kong:
        return {Zone::hong_kong, 9 * 60 + 30, 16 * 60};
    }
    return {Zone::utc, 0, 24 * 60};
}

std::int64_t local_to_utc(Zone zone, int day, int minutes) {
    // -360 minutes becomes minute 1080 of the day before, which is 18:00.
    if (minutes < 0)
        return utc_time(zone, day - 1, 24 * 60 + minutes);
    return utc_time(zone, day, minutes);
}

} // namespace

std::optional<Session> session_on(Hours hours, int day) {
    const unsigned wday = weekday(day);
    if (hours != Hours::crypto && (wday == kSaturday || wday == kSunday))
        return std::nullopt;
    const auto local = local_hours(hours);
    return Session{day, local_to_utc(local.zone, day, local.open_minutes),
                   local_to_utc(local.zone, day, local.close_minutes)};
}

Session latest_session(Hours hours, std::int64_t t) {
    // Starts a day ahead because a session can open on the evening before its own date: Tuesday's
    // futures session opens late on Monday in UTC. The session returned may already have closed,
    // so callers compare its close themselves.
    const int start = floor_div(t, 86400) + 1;
    // Ends within three days: every market trades on weekdays.
    for (int day = start;; --day) {
        const auto session = session_on(hours, day);
        if (session && session->open <= t)
            return *session;
    }
}

Session previous_session(Hours hours, const Session& session) {
    // One second before the open rules out the given session, leaving the one before it.
    return latest_session(hours, session.open - 1);
}

std::string market_state(Hours hours, std::int64_t t) {
    const Session session = latest_session(hours, t);
    // The session has opened by t, so only its close needs checking; the closing second itself no
    // longer counts as regular.
    if (t < session.close)
        return "REGULAR";
    if (hours == Hours::us_equity) {
        // The New York date can lag the UTC one: 00:30 UTC on a Wednesday in winter is 19:30 on
        // Tuesday, still after-hours trading.
        const int day =
            floor_div(t + utc_offset_seconds(Zone::new_york, floor_div(t, 86400)), 86400);
        // Looked up separately because before the open latest_session still returns an earlier
        // day, whose open says nothing about this morning's pre-market.
        const auto today = session_on(hours, day);
        if (today) {
            if (t >= today->open - kPreMarketSeconds && t < today->open)
                return "PRE";
            if (t >= today->close && t < today->close + kPostMarketSeconds)
                return "POST";
        }
    }
    return "CLOSED";
}

} // namespace orvane::service::market
