// Which addresses a publisher's page may be fetched from: the public internet only.
#include "market/article/address_rules.h"

#include <gtest/gtest.h>

namespace orvane::service::market {
namespace {

TEST(AddressRules, OnlyPublicAddressesPass) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", false},
        {"127.255.255.254", false},
        {"10.0.0.1", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.1.1", false},
        {"169.254.169.254", false},
        {"100.64.0.1", false},
        {"100.127.255.255", false},
        {"0.0.0.0", false},
        {"0.1.2.3", false},
        {"224.0.0.1", false},
        {"239.255.255.250", false},
        {"255.255.255.255", false},
        {"240.0.0.1", false},
        {"192.0.2.1", false},
        {"198.18.0.1", false},
        {"::1", false},
        {"::", false},
        {"fe80::1", false},
        {"febf::1", false},
        {"fec0::1", false},
        {"fc00::1", false},
        {"fd12:3456::1", false},
        {"ff02::1", false},
        {"2001:db8::1", false},
        {"::ffff:127.0.0.1", false},
        {"::ffff:10.0.0.1", false},
        {"::ffff:169.254.169.254", false},
        {"::127.0.0.1", false},
        {"::10.0.0.1", false},
        {"64:ff9b::a00:1", false},
        {"64:ff9b::7f00:1", false},
        // Public, including the neighbours of the ranges above.
        {"8.8.8.8", true},
        {"93.184.216.34", true},
        {"100.63.255.255", true},
        {"100.128.0.0", true},
        {"172.15.255.255", true},
        {"172.32.0.1", true},
        {"192.167.255.255", true},
        {"169.253.255.255", true},
        {"223.255.255.255", true},
        {"11.0.0.1", true},
        {"2606:4700:4700::1111", true},
        {"2a00:1450:4001::200e", true},
        {"::ffff:8.8.8.8", true},
        {"64:ff9b::808:808", true},
        // Names and malformed text are not addresses.
        {"localhost", false},
        {"127.1", false},
        {"", false},
    };
    // One expectation covers both directions, and the text is printed because the loop carries on
    // after a failure.
    for (const auto& [text, is_public] : cases)
        EXPECT_EQ(is_public_address_text(text), is_public) << text;
}

} // namespace
} // namespace orvane::service::market
