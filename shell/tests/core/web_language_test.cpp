#include "web_language.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(WebLanguage, EnvironmentToTag) {
    struct Case {
        LocaleEnvironment env; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const char* tag;
    };
    const Case cases[] = {
        // No language named: the interface's own language.
        {{"", "", "", ""}, "en-US"},
        {{"", "", "", "C"}, "en-US"},
        {{"", "", "", "C.UTF-8"}, "en-US"},
        {{"", "", "", "POSIX"}, "en-US"},
        {{"", "C.UTF-8", "", "de_DE.UTF-8"}, "en-US"},
        // LANGUAGE does not count while the locale is C, as with gettext.
        {{"fr", "", "", "C.UTF-8"}, "en-US"},
        // Malformed values are no language either.
        {{"", "", "", "x"}, "en-US"},
        {{"", "", "", "de_DE_"}, "en-US"},
        {{"", "", "", "12_DE"}, "en-US"},
        {{"", "", "", "de DE"}, "en-US"},
        {{"", "", "", "/usr/share/locale"}, "en-US"},
        // A real locale, converted to a tag.
        {{"", "", "", "de_DE.UTF-8"}, "de-DE"},
        {{"", "", "", "pt_BR"}, "pt-BR"},
        {{"", "", "", "sr_RS@latin"}, "sr-RS"},
        {{"", "", "", "ja"}, "ja"},
        {{"", "", "", "en-GB"}, "en-GB"},
        {{"", "", "", "es_419.UTF-8"}, "es-419"},
        // LC_ALL over LC_MESSAGES over LANG.
        {{"", "fr_FR.UTF-8", "it_IT", "de_DE"}, "fr-FR"},
        {{"", "", "it_IT.UTF-8", "de_DE"}, "it-IT"},
        // LANGUAGE refines a real locale: its first valid entry wins.
        {{"nl_NL:de", "", "", "de_DE.UTF-8"}, "nl-NL"},
        {{"C:fr", "", "", "de_DE.UTF-8"}, "fr"},
        {{":", "", "", "de_DE.UTF-8"}, "de-DE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(web_language(c.env), c.tag)
            << "LANGUAGE=" << c.env.language << " LC_ALL=" << c.env.lc_all
            << " LC_MESSAGES=" << c.env.lc_messages << " LANG=" << c.env.lang;
}

} // namespace
} // namespace orvane
