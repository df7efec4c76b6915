/*
 * Picks a web language tag from the locale settings. The first non-empty one of lc_all,
 * lc_messages and lang decides whether there is a language at all: if it yields no tag, the
 * fallback is returned and the language list is not read. Otherwise the first usable entry of the
 * list wins, and the locale's own tag serves when the list has none.
 */
#include "web_language.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace orvane {
namespace {

bool is_alpha(std::string_view text) {
    for (char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool is_alnum(std::string_view text) {
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

/** language[_territory][.codeset][@modifier] as a tag, or nothing for C, POSIX or junk. */
std::optional<std::string> locale_tag(std::string_view locale) {
    // The modifier is cut before the codeset: "de_DE.UTF-8@euro" becomes "de_DE.UTF-8", then
    // "de_DE", and "de-DE" after the loop below. Without a separator find() gives npos and
    // substr() keeps the whole text.
    locale = locale.substr(0, locale.find('@'));
    locale = locale.substr(0, locale.find('.'));
    if (locale == "C" || locale == "POSIX")
        return std::nullopt;
    std::string tag(locale);
    for (char& c : tag)
        if (c == '_')
            c = '-';
    // A primary subtag of 2 to 8 letters, then subtags of 1 to 8 letters or digits.
    std::string_view rest = tag;
    bool first = true;
    for (;;) {
        const std::size_t dash = rest.find('-');
        const std::string_view part = rest.substr(0, dash);
        // An empty locale, a doubled dash or a trailing one produces an empty part and is refused
        // here, as is a one-letter language.
        if (first ? (part.size() < 2 || part.size() > 8 || !is_alpha(part))
                  : (part.empty() || part.size() > 8 || !is_alnum(part)))
            return std::nullopt;
        first = false;
        if (dash == std::string_view::npos)
            break;
        rest = rest.substr(dash + 1);
    }
    return tag;
}

} // namespace

std::string web_language(const LocaleEnvironment& env) {
    const std::string& locale = !env.lc_all.empty()        ? env.lc_all
                                : !env.lc_messages.empty() ? env.lc_messages
                                                           : env.lang;
    const std::optional<std::string> from_locale = locale_tag(locale);
    if (!from_locale)
        return kFallbackWebLanguage;
    std::string_view list = env.language;
    // Unusable entries are skipped, not fatal: "C:fr_CA:de" gives "fr-CA".
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (auto tag = locale_tag(list.substr(0, colon)))
            return *tag;
        if (colon == std::string_view::npos)
            break;
        list = list.substr(colon + 1);
    }
    return *from_locale;
}

} // namespace orvane
