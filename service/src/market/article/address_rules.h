#pragma once
// Which network addresses a publisher's page may be fetched from: only ones that reach the
// public internet. Loopback, private, link-local, shared (carrier-grade NAT), multicast,
// reserved and unspecified addresses are refused, in IPv4, in IPv6 and in IPv6's forms that
// carry an IPv4 address (mapped, compatible, NAT64), so that a news link cannot make the
// service read a page of its own machine or network.
#include <netinet/in.h>
#include <sys/socket.h>

#include <string_view>

namespace orvane::service::market {

bool is_public_ipv4(const in_addr& address);
bool is_public_ipv6(const in6_addr& address);
// False for every family other than IPv4 and IPv6 (Unix sockets included).
bool is_public_address(const sockaddr* address);
// A numeric address text ("10.0.0.1", "::1"); false for names and malformed text.
bool is_public_address_text(std::string_view text);

} // namespace orvane::service::market
