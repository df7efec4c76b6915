// Normalisation of request URLs: what is matched is what is sent.
#include "http_url.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Checks the host apart from the text that is sent. The host carries neither port nor user info;
// serialize() keeps both, but leaves out the fragment and a port that is the scheme's default,
// such as 443 for https.
TEST(HttpUrl, NormalisesAndSerialises) {
    struct Case {
        const char* in;
        const char* host;
        const char* wire;
    };
    const Case cases[] = {
        {"HTTP://LocalHost:3000/Api?Q=A#frag", "localhost", "http://localhost:3000/Api?Q=A"},
        {"https://Example.ORG:443", "example.org", "https://example.org/"},
        {"http://example.org:80/a", "example.org", "http://example.org/a"},
        {"http://example.org:/a", "example.org", "http://example.org/a"},
        {"  http://example.org/a b\t\n  ", "example.org", "http://example.org/a%20b"},
        {"http:\\\\example.org\\a\\b", "example.org", "http://example.org/a/b"},
        {"http:example.org/a", "example.org", "http://example.org/a"},
        {"http://u:p@example.org/", "example.org", "http://u:p@example.org/"},
        {"http://a@b@example.org/", "example.org", "http://a%40b@example.org/"},
        {"http://ex%41mple.org/", "example.org", "http://example.org/"},
        {"http://example.org/é?q=é", "example.org", "http://example.org/%C3%A9?q=%C3%A9"},
        {"http://127.1:3000/", "127.0.0.1", "http://127.0.0.1:3000/"},
        {"http://0x7f.0.0.1/", "127.0.0.1", "http://127.0.0.1/"},
        {"http://2130706433/", "127.0.0.1", "http://127.0.0.1/"},
        {"http://[::1]:8080/x", "[::1]", "http://[::1]:8080/x"},
    };
    for (const auto& c : cases) {
        auto url = parse_http_url(c.in);
        ASSERT_TRUE(url.ok()) << c.in << ": " << url.error().message;
        EXPECT_EQ(url.value().host, c.host) << c.in;
        EXPECT_EQ(url.value().serialize(), c.wire) << c.in;
    }
}

// The allow-list compares host texts, so an IPv6 address must be written exactly one way.
TEST(HttpUrl, WritesIpv6AddressesInTheirCanonicalForm) {
    // The longest run of zero groups becomes "::", the first one on a tie, and a single zero group
    // stays. A dotted tail turns into two hexadecimal groups: 127.0 is 7f00 and 0.1 is 1.
    const std::pair<const char*, const char*> cases[] = {
        {"http://[::0]/", "[::]"},
        {"http://[0:0:0:0:0:0:0:1]/", "[::1]"},
        {"http://[0000:0000::0001]/", "[::1]"},
        {"http://[2001:DB8:0:0:1:0:0:1]/", "[2001:db8::1:0:0:1]"},    // the first longest run
        {"http://[2001:db8:0:1:1:1:1:1]/", "[2001:db8:0:1:1:1:1:1]"}, // one zero is no run
        {"http://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]"},
        {"http://[::ffff:127.0.0.1]/", "[::ffff:7f00:1]"},
        {"http://[::127.0.0.1]/", "[::7f00:1]"},
        {"http://[1::]/", "[1::]"},
    };
    for (const auto& [in, host] : cases) {
        auto url = parse_http_url(in);
        ASSERT_TRUE(url.ok()) << in << ": " << url.error().message;
        EXPECT_EQ(url.value().host, host) << in;
        // Parsing the written form again has to give the same host, or a check made on one form
        // would not hold for the other.
        auto again = parse_http_url(url.value().serialize());
        ASSERT_TRUE(again.ok()) << url.value().serialize();
        EXPECT_EQ(again.value().host, host) << "normalising twice changes " << in;
    }
    // Without "::" there must be exactly eight groups, with at most four digits each, and "::" may
    // occur once. A dotted tail needs four parts up to 255 without leading zeros, and takes the
    // room of two groups: seven groups before it make nine.
    for (const char* bad :
         {"http://[f]/", "http://[]/", "http://[:1]/", "http://[1:]/", "http://[1:::2]/",
          "http://[1::2::3]/", "http://[12345::]/", "http://[1:2:3:4:5:6:7:8:9]/",
          "http://[1:2:3:4:5:6:7]/", "http://[::1.2.3]/", "http://[::1.2.3.4.5]/",
          "http://[::01.2.3.4]/", "http://[::256.0.0.1]/", "http://[1:2:3:4:5:6:7:1.2.3.4]/",
          "http://[::g]/", "http://[::1%25eth0]/", "http://[::1]x/"}) {
        EXPECT_FALSE(parse_http_url(bad).ok()) << bad;
    }
}

// Dot segments are resolved before the URL is used, so a path compared by its beginning cannot
// lead elsewhere once sent. %2e counts as a dot in either case, and a backslash as a slash.
TEST(HttpUrl, RemovesDotSegmentsFromThePath) {
    // Going up from the root stays at the root. A final "." keeps the slash of its folder. Empty
    // segments count as segments: in //a//../b the ".." takes away the empty one after a, which
    // leaves //a/b.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/a/./b/../c", "http://h/a/c"},
        {"http://h/../../x", "http://h/x"},
        {"http://h/a/..", "http://h/"},
        {"http://h/a/.", "http://h/a/"},
        {"http://h/a/%2e%2E/b/%2e/c", "http://h/b/c"},
        {"http://h/a/.%2e/b", "http://h/b"},
        {"http://h\\a\\..\\b", "http://h/b"},
        {"http://h/a/..b/.c/...", "http://h/a/..b/.c/..."}, // not dot segments
        {"http://h/a/../?q=/../", "http://h/?q=/../"},      // the query is left alone
        {"http://h//a//../b", "http://h//a/b"},
    };
    for (const auto& [in, wire] : cases) {
        auto url = parse_http_url(in);
        ASSERT_TRUE(url.ok()) << in << ": " << url.error().message;
        EXPECT_EQ(url.value().serialize(), wire) << in;
    }
}

TEST(HttpUrl, RefusesWhatCannotBeParsed) {
    for (const char* bad :
         {"", "/api/x", "localhost:3000/x", "http://", "http://localhost:3000.evil.test/",
          "http://exa mple.org/", "http://example.org:65536/", "http://example.org:12a/",
          "http://[::1/", "http://256.0.0.1/", "http://1.2.3.4.5/", "http://ex%00ample.org/",
          "http://bücher.example/", "http://a<b/"}) {
        EXPECT_FALSE(parse_http_url(bad).ok()) << bad;
    }
}

// url_scheme accepts schemes that parse_http_url has no use for, and returns them in lower case. A
// scheme must begin with a letter, so 1http fails, as does a relative URL, which has none.
TEST(HttpUrl, SchemeOfAnyAbsoluteUrl) {
    EXPECT_EQ(url_scheme("FTP://x").value(), "ftp");
    EXPECT_EQ(url_scheme("data:,x").value(), "data");
    EXPECT_EQ(url_scheme("orvane://app/").value(), "orvane");
    EXPECT_FALSE(url_scheme("/relative").ok());
    EXPECT_FALSE(url_scheme("1http://x").ok());
}

} // namespace
} // namespace orvane
