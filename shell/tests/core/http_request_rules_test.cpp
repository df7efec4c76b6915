// Headers and method of outgoing requests.
#include "http_request_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Shared by all the tests below and never changed. The first value is expected back as origin, the
// second as user-agent where the caller gave none.
const RequestRules kRules{"orvane://app", "libcurl/8.0"};

// ElementsAre also fixes the order: the caller's headers come first, as given, followed by origin,
// user-agent and accept.
TEST(HttpRequestRules, InterfaceRequestGetsOriginUserAgentAndAccept) {
    auto out = outgoing_headers(
        "GET", {{"authorization", "Bearer t"}, {"content-type", "application/json"}}, false,
        kRules);
    ASSERT_TRUE(out.ok());
    EXPECT_THAT(out.value(), ElementsAre(Pair("authorization", "Bearer t"),
                                         Pair("content-type", "application/json"),
                                         Pair("origin", "orvane://app"),
                                         Pair("user-agent", "libcurl/8.0"), Pair("accept", "*/*")));
}

// A forbidden header is left out without failing the call. The given Origin gives way to the one
// from kRules, and proxy-anything and sec-x show that the prefixes proxy- and sec- are enough to
// drop a name.
TEST(HttpRequestRules, DropsForbiddenHeadersWhateverTheirCase) {
    HeaderList given;
    for (const char* name : {"Accept-Charset",
                             "accept-encoding",
                             "Access-Control-Request-Headers",
                             "access-control-request-method",
                             "Connection",
                             "Content-Length",
                             "Cookie",
                             "Date",
                             "DNT",
                             "Expect",
                             "Host",
                             "Origin",
                             "Referer",
                             "Set-Cookie",
                             "TE",
                             "Trailer",
                             "Transfer-Encoding",
                             "Upgrade",
                             "Via",
                             "Proxy-Authorization",
                             "proxy-anything",
                             "Sec-Fetch-Mode",
                             "sec-x"})
        given.emplace_back(name, "x");
    // Added last, so it also shows that the headers after a dropped one are still handled.
    given.emplace_back("X-Kept", "1");
    auto out = outgoing_headers("GET", given, false, kRules);
    ASSERT_TRUE(out.ok());
    EXPECT_THAT(out.value(), ElementsAre(Pair("X-Kept", "1"), Pair("origin", "orvane://app"),
                                         Pair("user-agent", "libcurl/8.0"), Pair("accept", "*/*")));
}

// Names are compared without regard to case when looking for a given user-agent or accept, yet
// they go out in the caller's spelling. A second lower-case copy would make ElementsAre fail.
TEST(HttpRequestRules, KeepsGivenUserAgentAndAccept) {
    auto out =
        outgoing_headers("GET", {{"User-Agent", "mine"}, {"ACCEPT", "text/html"}}, false, kRules);
    ASSERT_TRUE(out.ok());
    EXPECT_THAT(out.value(), ElementsAre(Pair("User-Agent", "mine"), Pair("ACCEPT", "text/html"),
                                         Pair("origin", "orvane://app")));
}

// The third argument of outgoing_headers tells whether the request has a body. Without one, POST
// and PUT announce a length of 0; DELETE, GET and PATCH add nothing. With a body, no zero length
// may appear, as it would contradict the body.
TEST(HttpRequestRules, ContentLengthZeroOnlyForBodilessPostAndPut) {
    struct Case {
        const char* method;
        bool body;
        bool zero_length;
    };
    for (const Case c :
         {Case{"POST", false, true}, Case{"PUT", false, true}, Case{"POST", true, false},
          Case{"PUT", true, false}, Case{"DELETE", false, false}, Case{"GET", false, false},
          Case{"PATCH", false, false}}) {
        auto out = outgoing_headers(c.method, {}, c.body, kRules);
        ASSERT_TRUE(out.ok());
        // Counts exact matches, so a header added twice reads as not found and fails the rows that
        // expect one.
        const bool found =
            std::count(out.value().begin(), out.value().end(),
                       std::pair<std::string, std::string>("content-length", "0")) == 1;
        EXPECT_EQ(found, c.zero_length) << c.method << " body=" << c.body;
    }
}

// A byte range cut from a compressed body cannot in general be unpacked by itself, so a request
// with Range asks for identity. The header is appended after all others, hence back().
TEST(HttpRequestRules, IdentityEncodingOnlyWithRange) {
    auto ranged = outgoing_headers("GET", {{"Range", "bytes=0-9"}}, false, kRules);
    ASSERT_TRUE(ranged.ok());
    EXPECT_EQ(ranged.value().back(),
              std::make_pair(std::string("accept-encoding"), std::string("identity")));
    // The caller's own accept-encoding is dropped, and without Range none takes its place.
    auto plain = outgoing_headers("GET", {{"accept-encoding", "gzip"}}, false, kRules);
    ASSERT_TRUE(plain.ok());
    for (const auto& [name, value] : plain.value())
        EXPECT_FALSE(header_name_equals(name, "accept-encoding"));
}

// CR and LF in a value would end the header line and begin another, so the whole call fails
// instead of cleaning the text. A name has to be a non-empty token: a space or a colon in it is
// refused too.
TEST(HttpRequestRules, RefusesHeaderInjection) {
    EXPECT_FALSE(outgoing_headers("GET", {{"x", "a\r\nHost: evil"}}, false, kRules).ok());
    // The length 3 is needed: built from the bare literal, the string would stop at the NUL and
    // hold the valid value "a".
    EXPECT_FALSE(outgoing_headers("GET", {{"x", std::string("a\0b", 3)}}, false, kRules).ok());
    EXPECT_FALSE(outgoing_headers("GET", {{"x y", "1"}}, false, kRules).ok());
    EXPECT_FALSE(outgoing_headers("GET", {{"", "1"}}, false, kRules).ok());
    EXPECT_FALSE(outgoing_headers("GET", {{"x:", "1"}}, false, kRules).ok());
    // Spaces and tabs go from both ends of a value and stay inside it.
    auto trimmed = outgoing_headers("GET", {{"x", " \t1 2\t "}}, false, kRules);
    ASSERT_TRUE(trimmed.ok());
    EXPECT_EQ(trimmed.value().front().second, "1 2");
}

// Methods are case-sensitive in HTTP, so just certain known names are raised to upper case: get
// becomes GET, while patch is passed on as written. Text with spaces or line ends is no token and
// would spill into the rest of the request line.
TEST(HttpRequestRules, Methods) {
    EXPECT_EQ(normalize_method("get").value(), "GET");
    EXPECT_EQ(normalize_method("Delete").value(), "DELETE");
    EXPECT_EQ(normalize_method("patch").value(), "patch");
    EXPECT_FALSE(normalize_method("GET /x HTTP/1.1\r\n").ok());
    EXPECT_FALSE(normalize_method("").ok());
}

} // namespace
} // namespace orvane
