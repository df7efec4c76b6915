/*
 * Works out which client address a request counts against. Text is parsed into addresses and CIDR
 * ranges, with IPv4-mapped forms turned into plain IPv4 so that both sides compare in one family.
 * ClientAddressRule checks the connecting peer against its trusted ranges first, and reads the
 * forwarded list only if the peer matches. Where that list cannot be used, the answer falls back
 * to the peer's own text.
 */
#include "http/client_address.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace orvane::service {

namespace ip = boost::asio::ip;

namespace {

constexpr std::string_view kForwardedFor = "X-Forwarded-For";
constexpr unsigned kIpv4Bits = 32;
constexpr unsigned kIpv6Bits = 128;
// An IPv4-mapped IPv6 address keeps its IPv4 address in its last 32 bits.
constexpr unsigned kMappedPrefixBits = kIpv6Bits - kIpv4Bits;
constexpr unsigned kBitsPerByte = 8;

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The address's bytes, most significant first: 4 for IPv4, 16 for IPv6.
std::array<unsigned char, 16> address_bytes(const ip::address& address, std::size_t& count) {
    std::array<unsigned char, 16> bytes{};
    if (address.is_v4()) {
        const auto v4 = address.to_v4().to_bytes();
        std::copy(v4.begin(), v4.end(), bytes.begin());
        count = v4.size();
    } else {
        bytes = address.to_v6().to_bytes();
        count = bytes.size();
    }
    return bytes;
}

// Whether the first `bits` bits of a and b agree.
bool same_prefix(const std::array<unsigned char, 16>& a, const std::array<unsigned char, 16>& b,
                 unsigned bits) {
    // Whole bytes are compared first, then the remaining bits under a mask: 12 bits give one whole
    // byte and a rest of 4, so the mask is 0xF0.
    const unsigned whole = bits / kBitsPerByte;
    if (!std::equal(a.begin(), a.begin() + whole, b.begin()))
        return false;
    const unsigned rest = bits % kBitsPerByte;
    // Needed for more than speed: at 128 bits whole is 16, and reading a[16] would run past the
    // array.
    if (rest == 0)
        return true;
    const auto mask = static_cast<unsigned char>(0xFFU << (kBitsPerByte - rest));
    return (a[whole] & mask) == (b[whole] & mask);
}

} // namespace

bool AddressRange::contains(const ip::address& address) const {
    if (network.is_v4() != address.is_v4())
        return false;
    std::size_t count = 0;
    return same_prefix(address_bytes(network, count), address_bytes(address, count), prefix_length);
}

std::optional<ip::address> parse_client_address(std::string_view text) {
    boost::system::error_code error;
    const auto address = ip::make_address(std::string(text), error);
    if (error)
        return std::nullopt;
    // An IPv6 socket reports an IPv4 peer in mapped form, which would never match an IPv4 range in
    // contains().
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return address;
}

Result<AddressRange> parse_address_range(std::string_view text) {
    const auto refuse = [&](const std::string& why) {
        return invalid_input("'" + std::string(text) + "' is not an address range such as " +
                             "10.0.0.0/8, 127.0.0.1 or fd00::/8: " + why);
    };
    const auto slash = text.find('/');
    // Without a slash, find() gives npos and substr() takes the whole text, so a single address
    // gets a full-length prefix of 32 or 128.
    const auto address_text = text.substr(0, slash);
    boost::system::error_code error;
    auto network = ip::make_address(std::string(address_text), error);
    // The parser accepts an IPv6 scope after a '%', but the byte comparison would ignore it, so
    // such text is refused.
    if (error || address_text.find('%') != std::string_view::npos)
        return refuse("'" + std::string(address_text) + "' is not an IPv4 or IPv6 address");
    const unsigned bits = network.is_v4() ? kIpv4Bits : kIpv6Bits;
    unsigned prefix = bits;
    if (slash != std::string_view::npos) {
        const auto prefix_text = text.substr(slash + 1);
        const auto [end, ec] =
            std::from_chars(prefix_text.data(), prefix_text.data() + prefix_text.size(), prefix);
        // Requiring end to reach the end of the text refuses "8x", and the empty check refuses a
        // bare trailing slash.
        if (prefix_text.empty() || ec != std::errc{} ||
            end != prefix_text.data() + prefix_text.size() || prefix > bits)
            return refuse("the prefix length must be a number from 0 to " + std::to_string(bits));
    }
    // A mapped range (::ffff:10.0.0.0/104) means the IPv4 range, as peers are compared in
    // their IPv4 form.
    if (network.is_v6() && network.to_v6().is_v4_mapped() && prefix >= kMappedPrefixBits) {
        network = ip::make_address_v4(ip::v4_mapped, network.to_v6());
        // The mapped form has 96 fixed bits in front, so /104 becomes /8. Below /96 the range also
        // covers addresses that are not mapped and stays IPv6.
        prefix -= kMappedPrefixBits;
    }
    std::size_t count = 0;
    const auto given = address_bytes(network, count);
    std::array<unsigned char, 16> masked{};
    for (unsigned bit = 0; bit < prefix; ++bit) {
        const unsigned byte = bit / kBitsPerByte;
        const auto flag = static_cast<unsigned char>(0x80U >> (bit % kBitsPerByte));
        masked[byte] = static_cast<unsigned char>(masked[byte] | (given[byte] & flag));
    }
    if (masked != given)
        return refuse("it has bits set beyond its /" + std::to_string(prefix) + " prefix");
    return AddressRange{network, prefix};
}

ClientAddressRule::ClientAddressRule(std::vector<AddressRange> trusted_proxies)
    : m_trusted(std::move(trusted_proxies)) {}

bool ClientAddressRule::is_trusted(const ip::address& address) const {
    return std::any_of(m_trusted.begin(), m_trusted.end(),
                       [&](const AddressRange& range) { return range.contains(address); });
}

bool ClientAddressRule::trusts(std::string_view peer) const {
    if (m_trusted.empty())
        return false;
    const auto address = parse_client_address(peer);
    // A peer that does not parse as an address is not trusted.
    return address && is_trusted(*address);
}

std::string ClientAddressRule::client_address(std::string_view peer,
                                              const HeaderList& headers) const {
    if (!trusts(peer) || headers.count(kForwardedFor) == 0)
        return std::string(peer);
    // Several fields are one list in their order; each proxy appends the peer it saw.
    std::vector<std::string_view> hops;
    for (const auto& [name, value] : headers) {
        if (!names_equal(name, kForwardedFor))
            continue;
        std::string_view rest = value;
        for (;;) {
            const auto comma = rest.find(',');
            // Empty parts are kept as empty hops, so a stray comma or an empty field fails to
            // parse below and the peer's address is used.
            hops.push_back(trim(rest.substr(0, comma)));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    std::vector<ip::address> addresses;
    addresses.reserve(hops.size());
    for (const auto hop : hops) {
        auto address = parse_client_address(hop);
        // One unreadable hop discards the whole list, because the order of the hops decides the
        // answer and a gap would leave it uncertain.
        if (!address)
            return std::string(peer);
        addresses.push_back(*address);
    }
    // Walking back from the proxy that connected, past the trusted proxies, to the first
    // address that none of them vouches for.
    for (auto it = addresses.rbegin(); it != addresses.rend(); ++it) {
        if (!is_trusted(*it))
            return it->to_string();
    }
    // Reached when every hop is a trusted proxy; the left-most is the furthest from this service.
    // Each matching field adds at least one hop, so there is a first element.
    return addresses.front().to_string();
}

} // namespace orvane::service
