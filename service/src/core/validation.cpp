#include "core/validation.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace orvane::service {

namespace {

std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

bool is_ascii_alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool valid_domain(std::string_view domain) {
    if (domain.empty() || domain.find('.') == std::string_view::npos)
        return false;
    std::size_t label_start = 0;
    for (std::size_t i = 0; i <= domain.size(); ++i) {
        if (i == domain.size() || domain[i] == '.') {
            const auto label = domain.substr(label_start, i - label_start);
            if (label.empty() || label.front() == '-' || label.back() == '-')
                return false;
            label_start = i + 1;
            continue;
        }
        const auto c = static_cast<unsigned char>(domain[i]);
        if (!is_ascii_alnum(domain[i]) && domain[i] != '-' && c < 0x80)
            return false;
    }
    return true;
}

bool valid_local_part(std::string_view local) {
    if (local.empty() || local.size() > 64)
        return false;
    if (local.front() == '.' || local.back() == '.')
        return false;
    return std::none_of(local.begin(), local.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f || ch == '@' || ch == '"' || ch == '(' || ch == ')' ||
               ch == ',' || ch == ':' || ch == ';' || ch == '<' || ch == '>' || ch == '[' ||
               ch == ']' || ch == '\\';
    });
}

bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in UTF-8).
bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            return true;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

// The parts of a time that is_iso8601_time accepts.
struct TimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    int offset_minutes = 0; // east of UTC
};

std::optional<TimeParts> parse_iso8601_time(std::string_view text) {
    TimeParts t;
    if (!digits(text, 0, 4, t.year) || text.size() < 16 || text[4] != '-' ||
        !digits(text, 5, 2, t.month) || text[7] != '-' || !digits(text, 8, 2, t.day) ||
        (text[10] != 'T' && text[10] != 't') || !digits(text, 11, 2, t.hour) || text[13] != ':' ||
        !digits(text, 14, 2, t.minute)) {
        return std::nullopt;
    }
    std::size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        if (!digits(text, at + 1, 2, t.second))
            return std::nullopt;
        at += 3;
        if (at < text.size() && text[at] == '.') {
            const auto start = ++at;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
                ++at;
            if (at == start || at - start > 9)
                return std::nullopt;
            // Milliseconds are kept; finer digits are dropped.
            for (std::size_t i = start; i < start + 3; ++i)
                t.millisecond = t.millisecond * 10 + (i < at ? text[i] - '0' : 0);
        }
    }
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    const auto zone = text.substr(at);
    if (zone == "Z" || zone == "z")
        return t;
    int zone_hour = 0, zone_minute = 0;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digits(zone, 1, 2, zone_hour) ||
        zone[3] != ':' || !digits(zone, 4, 2, zone_minute) || zone_hour > 23 || zone_minute > 59) {
        return std::nullopt;
    }
    t.offset_minutes = (zone[0] == '-' ? -1 : 1) * (zone_hour * 60 + zone_minute);
    return t;
}

} // namespace

std::size_t utf8_length(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

Result<std::string> normalize_email(std::string_view email) {
    const auto trimmed = trim(email);
    const auto at = trimmed.rfind('@');
    if (trimmed.size() > 254 || at == std::string_view::npos ||
        !valid_local_part(trimmed.substr(0, at)) || !valid_domain(trimmed.substr(at + 1))) {
        return invalid_input("email must be an e-mail address such as name@example.com");
    }
    std::string lowered(trimmed);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

Result<Done> check_password(std::string_view password) {
    if (utf8_length(password) < kMinPasswordChars)
        return invalid_input("password must be at least 8 characters");
    if (password.size() > kMaxPasswordBytes)
        return invalid_input("password must be at most 1024 bytes");
    return Done{};
}

Result<std::string> normalize_watchlist_name(std::string_view name) {
    const auto trimmed = trim(name);
    const auto length = utf8_length(trimmed);
    if (length == 0 || length > kMaxWatchlistNameChars)
        return invalid_input("name must be 1 to " + std::to_string(kMaxWatchlistNameChars) +
                             " characters");
    if (has_control_character(trimmed))
        return invalid_input("name must not contain control characters");
    return std::string(trimmed);
}

Result<std::optional<std::string>> normalize_name(std::optional<std::string> name) {
    if (!name)
        return std::optional<std::string>{};
    const auto trimmed = trim(*name);
    if (trimmed.empty())
        return std::optional<std::string>{};
    if (utf8_length(trimmed) > kMaxNameChars)
        return invalid_input("name must be at most 100 characters");
    if (has_control_character(trimmed))
        return invalid_input("name must not contain control characters");
    return std::optional<std::string>(std::string(trimmed));
}

Result<std::string> normalize_symbol(std::string_view symbol) {
    const auto trimmed = trim(symbol);
    const bool allowed = std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
        return is_ascii_alnum(c) || c == '.' || c == '-' || c == '^' || c == '=' || c == '_';
    });
    if (trimmed.empty() || trimmed.size() > kMaxSymbolChars || !allowed) {
        return invalid_input("symbol must be 1 to 20 characters of letters, digits and . - ^ = _");
    }
    std::string upper(trimmed);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

Result<Done> check_shares(double shares) {
    if (!std::isfinite(shares) || shares <= 0)
        return invalid_input("shares must be a finite number greater than 0");
    if (shares >= kMaxHoldingAmount)
        return invalid_input("shares must be less than 1000000000000");
    return Done{};
}

Result<Done> check_cost_basis(double cost_basis) {
    if (!std::isfinite(cost_basis) || cost_basis < 0)
        return invalid_input("costBasis must be a finite number of 0 or more");
    if (cost_basis >= kMaxHoldingAmount)
        return invalid_input("costBasis must be less than 1000000000000");
    return Done{};
}

bool is_iso8601_time(std::string_view text) {
    return parse_iso8601_time(text).has_value();
}

Result<std::string> normalize_purchased_at(std::string_view time, std::int64_t now) {
    using namespace std::chrono;
    const auto parts = parse_iso8601_time(time);
    const auto bad = [] {
        return invalid_input(
            "purchasedAt must be an ISO 8601 time such as 2024-05-01T00:00:00.000Z");
    };
    if (!parts)
        return bad();
    const sys_days date =
        year_month_day{year{parts->year}, month{static_cast<unsigned>(parts->month)},
                       day{static_cast<unsigned>(parts->day)}};
    const auto instant = date + hours{parts->hour} +
                         minutes{parts->minute - parts->offset_minutes} + seconds{parts->second} +
                         milliseconds{parts->millisecond};
    const auto utc_day = floor<days>(instant);
    const year_month_day utc{utc_day};
    if (utc.year() < year{0} || utc.year() > year{9999})
        return bad();
    if (utc_day > floor<days>(sys_seconds{seconds{now}}) + days{1})
        return invalid_input("Purchase date cannot be in the future");
    const hh_mm_ss clock{floor<milliseconds>(instant - utc_day)};
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{utc.year()},
        unsigned{utc.month()}, unsigned{utc.day()}, static_cast<int>(clock.hours().count()),
        static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
        static_cast<int>(clock.subseconds().count()));
    return std::string(text);
}

Result<std::optional<std::string>> normalize_notes(std::optional<std::string> notes) {
    const auto trimmed = notes ? trim(*notes) : std::string_view();
    if (trimmed.empty())
        return std::optional<std::string>{};
    if (utf8_length(trimmed) > kMaxNotesChars)
        return invalid_input("notes must be at most 500 characters");
    return std::optional<std::string>(std::string(trimmed));
}

} // namespace orvane::service
