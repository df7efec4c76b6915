/*
 * Accepts export names by their exact shape and numbers the repeats. is_export_name compares
 * length, prefix, extension and date, which together cover each character of an accepted name.
 */
#include "export_name.h"

namespace orvane {
namespace {

constexpr std::string_view kExtension = ".csv";

bool digits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Needs two characters already known to be digits; is_date checks that first.
int number(std::string_view two_digits) {
    return (two_digits[0] - '0') * 10 + (two_digits[1] - '0');
}

// "YYYY-MM-DD" with a month of 01-12 and a day of 01-31.
bool is_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    const std::string_view year = text.substr(0, 4), month = text.substr(5, 2),
                           day = text.substr(8, 2);
    if (!digits(year) || !digits(month) || !digits(day))
        return false;
    return number(month) >= 1 && number(month) <= 12 && number(day) >= 1 && number(day) <= 31;
}

} // namespace

bool is_export_name(std::string_view name) {
    for (const std::string_view prefix : {"orvane-holdings-", "orvane-watchlist-"}) {
        // For holdings the length must be 16 + 10 + 4 = 30, which leaves exactly ten characters
        // for the date.
        if (name.size() == prefix.size() + 10 + kExtension.size() && name.starts_with(prefix) &&
            name.ends_with(kExtension))
            return is_date(name.substr(prefix.size(), 10));
    }
    return false;
}

std::string numbered_export_name(std::string_view name, int n) {
    if (n <= 1)
        return std::string(name);
    // The subtraction relies on the precondition: a name shorter than the extension would wrap the
    // length around.
    const std::string_view stem = name.substr(0, name.size() - kExtension.size());
    return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(kExtension);
}

} // namespace orvane
