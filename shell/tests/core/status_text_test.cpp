/*
 * Checks status_text against a table of codes: those with a standard phrase must give exactly that
 * phrase, and the others an empty string.
 */
#include "status_text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(StatusText, StandardPhrasesAndCodesWithout) {
    // The rows without a phrase cover both kinds of miss: -1, 0, 99 and 600 lie outside the range
    // 100 to 599, while 299, 306, 420, 509 and 599 lie inside it, so a range check alone would not
    // pass.
    const std::pair<int, const char*> cases[] = {{100, "Continue"},
                                                 {200, "OK"},
                                                 {204, "No Content"},
                                                 {304, "Not Modified"},
                                                 {308, "Permanent Redirect"},
                                                 {401, "Unauthorized"},
                                                 {404, "Not Found"},
                                                 {418, "I'm a teapot"},
                                                 {429, "Too Many Requests"},
                                                 {500, "Internal Server Error"},
                                                 {511, "Network Authentication Required"},
                                                 // No standard phrase:
                                                 {0, ""},
                                                 {99, ""},
                                                 {299, ""},
                                                 {306, ""},
                                                 {420, ""},
                                                 {509, ""},
                                                 {599, ""},
                                                 {600, ""},
                                                 {-1, ""}};
    for (const auto& [code, phrase] : cases)
        EXPECT_EQ(status_text(code), phrase) << code;
}

} // namespace
} // namespace orvane
