#pragma once
// Which address a request comes from, for everything that counts per client: the sign-in and
// registration throttle, the hashing requests each client may have in the server at once and
// the per-address connection cap. It is the TCP peer's, except behind a reverse proxy that the
// service has been told to trust (--trust-forwarded-for): a request from such a peer carries
// its client's address in X-Forwarded-For, which every proxy on the way appends to. Anyone else
// could write any address there, so the header is read only from trusted peers.
#include "core/result.h"
#include "http/header_list.h"

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service {

// An address range in CIDR form ("10.0.0.0/8", "fd00::/8"), or one address alone.
struct AddressRange {
    boost::asio::ip::address network;
    unsigned prefix_length = 0;

    bool contains(const boost::asio::ip::address& address) const;
};

// Parses a range; the error names the text and what was expected. Bits set beyond the prefix
// (10.1.2.3/8) are refused rather than guessed at, since they usually mean a typing error.
Result<AddressRange> parse_address_range(std::string_view text);

// An address written as a client address: IPv4 as dotted decimal, an IPv4 address that an
// IPv6 socket reports (::ffff:10.0.0.1) as the IPv4 one, IPv6 in its canonical form. Nothing
// when text is not a plain address (a port, brackets, a name, "unknown").
std::optional<boost::asio::ip::address> parse_client_address(std::string_view text);

class ClientAddressRule {
  public:
    // Peers in these ranges are trusted proxies; none by default.
    explicit ClientAddressRule(std::vector<AddressRange> trusted_proxies = {});

    // Whether the TCP peer is a trusted proxy: its connections carry many clients' requests.
    bool trusts(std::string_view peer) const;

    // The client address of a request from this peer: the peer's own, or, from a trusted
    // proxy, the right-most X-Forwarded-For address that is not itself a trusted proxy (the
    // left-most when all are). A header that is absent, empty or holds anything other than
    // plain addresses leaves the peer's address.
    std::string client_address(std::string_view peer, const HeaderList& headers) const;

  private:
    bool is_trusted(const boost::asio::ip::address& address) const;

    std::vector<AddressRange> m_trusted;
};

} // namespace orvane::service
