// Which address a request is counted by: the TCP peer's, or behind a trusted reverse proxy
// the client that X-Forwarded-For names. Parsing of the ranges, the choice among the header's
// addresses, and the throttle and connection cap of the real service behind a "proxy" on
// 127.0.0.1 while 127.0.0.2 is an ordinary client.
#include "http/client_address.h"
#include "raw_http.h"
#include "service_process.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvane::service {
namespace {

using namespace std::chrono_literals;

// The first three tests call parse_address_range, AddressRange::contains and
// ClientAddressRule::client_address directly on tables of cases, with no service running. The
// BehindAProxyTest cases send hand-written requests to one service process, where the loopback
// address a connection is made from decides whether it counts as the proxy or as a plain client.
// That process lives for the whole suite, so failed sign-ins counted in one test are still counted
// in the next. Each test therefore fails sign-ins or fills the cap under addresses that no other
// test relies on; a new test needs fresh ones too.
std::vector<AddressRange> ranges(std::initializer_list<const char*> texts) {
    std::vector<AddressRange> parsed;
    for (const char* text : texts) {
        auto range = parse_address_range(text);
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function
        // returning a vector cannot do. A text that fails to parse is reported and then left out.
        EXPECT_TRUE(range) << text;
        if (range)
            parsed.push_back(range.value());
    }
    return parsed;
}

TEST(ClientAddress, RangesParseOrSayWhatIsWrong) {
    // The expected values are those after parsing. A bare address gets its full width, 32 or 128.
    // A mapped range loses the 96 bits in front of its IPv4 part, so /112 becomes 112 - 96 = 16.
    // The network is compared as printed text, in lower case.
    struct Good {
        const char* text;
        const char* network;
        unsigned prefix;
    };
    const Good good[] = {
        {"10.0.0.0/8", "10.0.0.0", 8},
        {"127.0.0.1", "127.0.0.1", 32},
        {"0.0.0.0/0", "0.0.0.0", 0},
        {"192.168.4.0/22", "192.168.4.0", 22},
        {"fd00::/8", "fd00::", 8},
        {"::1", "::1", 128},
        {"2001:DB8::/32", "2001:db8::", 32},
        {"::ffff:10.1.0.0/112", "10.1.0.0", 16}, // a mapped range is the IPv4 one
    };
    for (const auto& c : good) {
        const auto range = parse_address_range(c.text);
        // ASSERT, because the lines below dereference the result. The streamed message is
        // evaluated only on failure, so error() is read only when there is one.
        ASSERT_TRUE(range) << c.text << ": " << range.error().message;
        EXPECT_EQ(range->network.to_string(), c.network) << c.text;
        EXPECT_EQ(range->prefix_length, c.prefix) << c.text;
    }
    // The reason is a fragment looked for within the message, so wording around it may change
    // freely.
    struct Bad {
        const char* text;
        const char* reason;
    };
    const Bad bad[] = {
        {"10.0.0.0/33", "prefix length must be a number from 0 to 32"},
        {"fd00::/129", "from 0 to 128"},
        {"10.0.0.0/", "prefix length"},
        {"10.0.0.0/8x", "prefix length"},
        {"10.0.0.0/-1", "prefix length"},
        {"10.1.2.3/8", "bits set beyond its /8 prefix"},
        {"fd00::1/8", "bits set beyond"},
        {"10.0.0", "is not an IPv4 or IPv6 address"},
        {"proxy.internal", "is not an IPv4 or IPv6 address"},
        {"[::1]", "is not an IPv4 or IPv6 address"},
        {"fe80::1%eth0", "is not an IPv4 or IPv6 address"},
        {"", "is not an IPv4 or IPv6 address"},
    };
    for (const auto& c : bad) {
        const auto range = parse_address_range(c.text);
        ASSERT_FALSE(range) << c.text;
        EXPECT_NE(range.error().message.find(c.reason), std::string::npos)
            << c.text << ": " << range.error().message;
        // The message must also quote the text as it was given, so that a person who passed
        // several ranges can tell which one is wrong.
        EXPECT_NE(range.error().message.find(std::string("'") + c.text + "'"), std::string::npos);
    }
}

TEST(ClientAddress, RangesHoldTheirAddressesOnly) {
    struct Case {
        const char* range;
        const char* address;
        bool inside;
    };
    const Case cases[] = {
        {"10.0.0.0/8", "10.255.255.255", true},
        {"10.0.0.0/8", "11.0.0.0", false},
        {"192.168.4.0/22", "192.168.7.9", true},
        {"192.168.4.0/22", "192.168.8.1", false},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"0.0.0.0/0", "::1", false},
        {"fd00::/8", "fdab::7", true},
        {"fd00::/8", "fe00::7", false},
        {"2001:db8::/33", "2001:db8:7fff::1", true},
        {"2001:db8::/33", "2001:db8:8000::", false},
        // An IPv6 socket reports IPv4 peers in mapped form; they are compared as IPv4.
        {"10.0.0.0/8", "::ffff:10.2.3.4", true},
        {"::/0", "::ffff:10.2.3.4", false},
    };
    for (const auto& c : cases) {
        const auto range = parse_address_range(c.range);
        ASSERT_TRUE(range) << c.range;
        const auto address = parse_client_address(c.address);
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(range->contains(*address), c.inside) << c.address << " in " << c.range;
    }
}

TEST(ClientAddress, OnlyATrustedPeerNamesTheClient) {
    // A rule built without ranges trusts no peer. The cases keep pointers to both rules, so the
    // rules must outlive the table.
    const ClientAddressRule none;
    const ClientAddressRule proxies(ranges({"10.0.0.0/8", "fd00::/8"}));
    struct Case {
        const ClientAddressRule* rule;
        const char* what;
        const char* peer;
        std::vector<const char*> forwarded; // one entry per X-Forwarded-For field
        // The answer is in normal form, whatever the header's spelling: lower case, zeros
        // shortened, mapped IPv4 as plain IPv4. One client thus has one key to be counted by.
        const char* client;
    };
    const Case cases[] = {
        {&none, "nothing trusted: the header is ignored", "10.0.0.5", {"203.0.113.7"}, "10.0.0.5"},
        {&proxies, "untrusted peer: ignored", "198.51.100.2", {"203.0.113.7"}, "198.51.100.2"},
        {&proxies, "trusted peer, one hop", "10.0.0.5", {"203.0.113.7"}, "203.0.113.7"},
        {&proxies, "no header from a trusted peer", "10.0.0.5", {}, "10.0.0.5"},
        {&proxies, "empty header", "10.0.0.5", {""}, "10.0.0.5"},
        {&proxies,
         "spoofed left part, real client right of it",
         "10.0.0.5",
         {"1.2.3.4, 203.0.113.7"},
         "203.0.113.7"},
        {&proxies,
         "trusted hops are skipped",
         "10.0.0.5",
         {"203.0.113.7, 10.9.9.9 ,10.0.0.8"},
         "203.0.113.7"},
        {&proxies,
         "several fields are one list",
         "10.0.0.5",
         {"1.2.3.4", "203.0.113.7, 10.1.1.1"},
         "203.0.113.7"},
        {&proxies,
         "all hops trusted: the farthest",
         "10.0.0.5",
         {"10.3.3.3, 10.4.4.4"},
         "10.3.3.3"},
        {&proxies, "IPv6 client", "fd00::2", {"2001:DB8:0:0::1"}, "2001:db8::1"},
        {&proxies,
         "mapped IPv4 peer and client",
         "::ffff:10.0.0.5",
         {"::ffff:203.0.113.7"},
         "203.0.113.7"},
        {&proxies, "a port is malformed", "10.0.0.5", {"203.0.113.7:4711"}, "10.0.0.5"},
        {&proxies, "brackets are malformed", "10.0.0.5", {"[2001:db8::1]"}, "10.0.0.5"},
        {&proxies, "a name is malformed", "10.0.0.5", {"unknown, 203.0.113.7"}, "10.0.0.5"},
        {&proxies, "an empty hop is malformed", "10.0.0.5", {"203.0.113.7,,10.1.1.1"}, "10.0.0.5"},
        {&proxies, "an overlong number is malformed", "10.0.0.5", {"203.0.113.700"}, "10.0.0.5"},
    };
    for (const auto& c : cases) {
        HeaderList headers;
        headers.add("Host", "service.example");
        // Each value becomes a field of its own, in order, so the two-entry case tests how fields
        // are joined.
        for (const char* value : c.forwarded)
            headers.add("x-forwarded-for", value);
        EXPECT_EQ(c.rule->client_address(c.peer, headers), c.client) << c.what;
    }
}

} // namespace

namespace testing {
namespace {

// The real service trusting 127.0.0.1 as its proxy, with two connections per address.
class BehindAProxyTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        s_service =
            new ServiceProcess(s_dir->path() / "data", {"--trust-forwarded-for", "127.0.0.1/32",
                                                        "--max-connections-per-address", "2"});
        auto http = s_service->client();
        register_account(http, "owner@example.com", "owners password");
    }
    // The service goes before the directory, because its data folder lies inside it.
    static void TearDownTestSuite() {
        delete s_service;
        delete s_dir;
    }

    // A sign-in sent from the peer, with the X-Forwarded-For value when one is given.
    static int sign_in(const std::string& peer, std::optional<std::string> forwarded,
                       const std::string& password) {
        const auto body =
            nlohmann::json{{"email", "owner@example.com"}, {"password", password}}.dump();
        RawConnection connection(s_service->port(), peer);
        connection.send("POST /api/auth/token HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                        (forwarded ? "X-Forwarded-For: " + *forwarded + "\r\n" : "") +
                        "Content-Type: application/json\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
        const auto answer = connection.read_response(20s);
        // 0 stands for no answer; no test expects it, so a missing response fails the comparison.
        return answer ? answer->status : 0;
    }

    // Static, because gtest builds a new fixture object for each test while the suite's set-up
    // runs once.
    static inline TempDir* s_dir = nullptr;
    static inline ServiceProcess* s_service = nullptr;
};

// Five failures use up the client's allowance, and the sixth attempt gets 429 although its
// password is right. Every attempt names the same account, so the later 200s show that the block
// follows the client's address, and that the guesses were not charged to 127.0.0.1.
TEST_F(BehindAProxyTest, TheThrottleCountsTheClientThatTheProxyNames) {
    for (int guess = 0; guess < 5; ++guess)
        EXPECT_EQ(sign_in("127.0.0.1", "203.0.113.7", "guess"), 401);
    EXPECT_EQ(sign_in("127.0.0.1", "203.0.113.7", "owners password"), 429);
    // Another client behind the same proxy, and the proxy's own requests, are not blocked.
    EXPECT_EQ(sign_in("127.0.0.1", "198.51.100.1, 203.0.113.8", "owners password"), 200);
    EXPECT_EQ(sign_in("127.0.0.1", std::nullopt, "owners password"), 200);
}

TEST_F(BehindAProxyTest, AnyoneElsesHeaderIsIgnored) {
    // Each guess claims another client; all are counted for the peer that sent them.
    for (int guess = 0; guess < 5; ++guess)
        EXPECT_EQ(sign_in("127.0.0.2", "192.0.2." + std::to_string(guess + 1), "guess"), 401);
    // Had the header been believed, each claimed address would have at most one failure and this
    // sign-in would pass.
    EXPECT_EQ(sign_in("127.0.0.2", "192.0.2.99", "owners password"), 429);
    EXPECT_EQ(sign_in("127.0.0.3", std::nullopt, "owners password"), 200);
}

TEST_F(BehindAProxyTest, TheProxysConnectionsAreNotCappedAsOneAddress) {
    const auto answered = [](RawConnection& connection) {
        connection.send("GET /api/quote/AAPL HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const auto answer = connection.read_response();
        return answer && answer->status == 200;
    };
    // The vector keeps all four connections open at once, twice the cap. Each is answered before
    // the next opens, which proves it was admitted and not merely accepted by the system.
    std::vector<RawConnection> proxied;
    for (int i = 0; i < 4; ++i) {
        proxied.emplace_back(s_service->port(), "127.0.0.1");
        EXPECT_TRUE(answered(proxied.back())) << "proxied connection " << i;
    }
    std::vector<RawConnection> direct;
    for (int i = 0; i < 2; ++i) {
        direct.emplace_back(s_service->port(), "127.0.0.4");
        EXPECT_TRUE(answered(direct.back())) << "direct connection " << i;
    }
    // The two direct connections are still open here. The third sends nothing: being over the cap
    // is enough for the service to close it.
    RawConnection third(s_service->port(), "127.0.0.4");
    EXPECT_TRUE(third.closed_by_peer());
}

} // namespace
} // namespace testing
} // namespace orvane::service
