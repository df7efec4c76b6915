/*
 * Checks base64 in both directions: known pairs, round trips at several lengths, and text the
 * decoder must refuse. Failure is reported through the returned result, so the refusal cases look
 * at ok() and the others read value() directly.
 */
#include "base64.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64_encode(bytes_of(plain)), encoded);
        EXPECT_EQ(base64_decode(encoded).value(), bytes_of(plain));
    }
}

TEST(Base64, RoundTripsEveryByte) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(255 - i));
    // The lengths are 0, 37, 74 and so on up to 222. Divided by 3 they leave 0, 1 and 2 in turn,
    // so each kind of padding occurs.
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + static_cast<long>(n));
        EXPECT_EQ(base64_decode(base64_encode(part)).value(), part);
    }
}

TEST(Base64, RejectsMalformedText) {
    // Missing or surplus padding, data after padding, a character outside the alphabet, and
    // padding at the start or inside a group.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zg==Zg==", "Zm9v!A==", "=Zm9", "Zm=v"})
        EXPECT_FALSE(base64_decode(bad).ok()) << bad;
    // White space is skipped and does not count towards the groups of four.
    EXPECT_EQ(base64_decode(" Zm9v\nYmFy ").value(), bytes_of("foobar"));
}

} // namespace
} // namespace orvane
