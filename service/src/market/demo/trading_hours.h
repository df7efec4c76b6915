#pragma once
// Trading sessions of each kind of market: US equities 9:30-16:00 New York time on weekdays,
// futures from 18:00 the evening before to 17:00 New York time, currencies around the clock
// from Sunday 17:00 to Friday 17:00 New York time, crypto every UTC day, and the London,
// Frankfurt (XETRA), Tokyo and Hong Kong exchanges on their local hours. Holidays are not modelled.
#include "market/demo/instrument.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::service::market {

struct Session {
    int day = 0;            // the civil day the session belongs to
    std::int64_t open = 0;  // UTC seconds
    std::int64_t close = 0; // UTC seconds, exclusive
    int minutes() const { return static_cast<int>((close - open) / 60); }
};

// The session of a civil day; nullopt when the market does not trade that day.
std::optional<Session> session_on(Hours hours, int day);
// The latest session that has opened at or before t (it may still be running).
Session latest_session(Hours hours, std::int64_t t);
// The session before the given one.
Session previous_session(Hours hours, const Session& session);
// "PRE", "REGULAR", "POST" or "CLOSED" at time t.
std::string market_state(Hours hours, std::int64_t t);

} // namespace orvane::service::market
