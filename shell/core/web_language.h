#pragma once
// The language the web view reports to the interface (navigator.language, the default of
// Intl): the environment's language as a BCP 47 tag, or en-US when the environment names
// none. WebKit would otherwise pass on "C" from C.UTF-8, a tag every Intl call rejects.
#include <string>

namespace orvane {

/** The locale variables that name the user's language; empty when unset. */
struct LocaleEnvironment {
    std::string language;    // LANGUAGE: a colon-separated priority list (GNU)
    std::string lc_all;      // LC_ALL
    std::string lc_messages; // LC_MESSAGES
    std::string lang;        // LANG
};

inline constexpr const char* kFallbackWebLanguage = "en-US";

/**
 * The first of LC_ALL, LC_MESSAGES and LANG that is set decides the locale; when it is a
 * real language, the first valid entry of LANGUAGE refines it, as gettext does. "de_DE.UTF-8"
 * gives "de-DE"; an unset, "C", "C.UTF-8", "POSIX" or malformed locale gives en-US.
 */
std::string web_language(const LocaleEnvironment& env);

} // namespace orvane
