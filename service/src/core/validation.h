#pragma once
// Checks and normal forms of the values that clients send. Each failure carries the text
// that the client is shown.
#include "core/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::service {

inline constexpr std::size_t kMinPasswordChars = 8;
inline constexpr std::size_t kMaxPasswordBytes = 1024;
inline constexpr std::size_t kMaxNameChars = 100;
inline constexpr std::size_t kMaxSymbolChars = 20;
inline constexpr std::size_t kMaxNotesChars = 500;
// Shares and cost basis stay below this, far above any real position and well inside the
// exact integers of a double.
inline constexpr double kMaxHoldingAmount = 1e12;
inline constexpr std::size_t kMaxWatchlistSymbols = 500;
inline constexpr std::size_t kMaxWatchlistNameChars = 40;
inline constexpr std::size_t kMaxWatchlists = 50;

// Number of code points of valid UTF-8 text.
std::size_t utf8_length(std::string_view text);

// Trimmed and lower-cased, so that one address is one account whatever its spelling.
Result<std::string> normalize_email(std::string_view email);
Result<Done> check_password(std::string_view password);
// Trimmed; blank means no name. Control characters are refused.
Result<std::optional<std::string>> normalize_name(std::optional<std::string> name);
// A watchlist's name: trimmed, 1 to kMaxWatchlistNameChars code points, no control characters.
Result<std::string> normalize_watchlist_name(std::string_view name);
// Trimmed and upper-cased.
Result<std::string> normalize_symbol(std::string_view symbol);
Result<Done> check_shares(double shares);
Result<Done> check_cost_basis(double cost_basis);
// The time in the one stored form, UTC with milliseconds (2024-05-01T00:00:00.000Z). Its UTC
// day may be at most one day after the UTC day of now (seconds since 1970), for clients whose
// time zone is already a day ahead.
Result<std::string> normalize_purchased_at(std::string_view time, std::int64_t now);
// Trimmed; blank means no notes.
Result<std::optional<std::string>> normalize_notes(std::optional<std::string> notes);

// A calendar-valid ISO 8601 date-time: YYYY-MM-DDTHH:MM[:SS[.fraction]] and Z or ±HH:MM.
bool is_iso8601_time(std::string_view text);

} // namespace orvane::service
