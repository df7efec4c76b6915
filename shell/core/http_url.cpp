/*
 * Parses http and https URLs into one normal form, so that different spellings of a URL end up as
 * equal parts. parse_http_url runs the stages in order: strip the text, read the scheme, cut off
 * the authority, split it into user info, host and port, then take fragment, query and path from
 * what remains. parse_host turns numeric hosts into dotted IPv4 or bracketed IPv6 text.
 * serialize() joins the parts again, without the fragment.
 */
#include "http_url.h"

#include "http_request_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace orvane {
namespace {

bool is_c0_or_space(unsigned char c) {
    return c <= 0x20;
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Makes one pass and decodes each escape once: "%2F" gives 2 * 16 + 15 = 47, which is '/', and
// "%2541" gives "%41", not "A". A '%' without two hexadecimal digits after it stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// Percent-encodes every byte that is a control, non-ASCII or one of extra.
std::string percent_encode(std::string_view text, std::string_view extra) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Space (0x20) falls under the first test. '%' is in none of the sets below, so existing
        // escapes are not encoded twice.
        if (c < 0x21 || c >= 0x7F || extra.find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

constexpr std::string_view kPathSet = "\"#<>?`{}";
constexpr std::string_view kQuerySet = "\"#<>'";
constexpr std::string_view kFragmentSet = "\"<>`";
constexpr std::string_view kUserinfoSet = "\"#<>?`{}/:;=@[\\]^|";

// Sees the host after percent-decoding, so "a%2Fb" is refused for its '/'.
bool is_forbidden_domain_char(unsigned char c) {
    if (c <= 0x20 || c == 0x7F)
        return true;
    return std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) != std::string_view::npos;
}

// One IPv4 part: decimal, 0x-hexadecimal or 0-octal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
    if (part.empty())
        return std::nullopt;
    int radix = 10;
    // The prefix picks the base: "0x1F" is 31, "010" is 8, and "08" fails because 8 is no octal
    // digit. A lone "0" stays decimal.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    // Only a bare "0x" prefix leaves nothing here, and it counts as 0.
    if (part.empty())
        return 0;
    std::uint64_t value = 0;
    for (char c : part) {
        const int digit = hex_value(c);
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        value = value * radix + digit;
        // Stops before a long run of digits can overflow 64 bits. The value returned is above
        // 2^32, so parse_ipv4 refuses it in any position.
        if (value > 0xFFFFFFFFull * 256)
            return value; // large enough to fail the range check
    }
    return value;
}

// Gives at least one part, so back() is valid on the result. Empty parts are kept: "a..b" gives
// "a", "" and "b". The views point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// Makes parse_host treat the host as IPv4. Only the last part counts, with one trailing dot
// ignored, so "a.b.7" is taken for an IPv4 address and then refused, rather than passed as a name.
bool ends_in_number(std::string_view host) {
    auto parts = split(host, '.');
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    const auto last = parts.back();
    if (!last.empty() &&
        std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    return parse_ipv4_number(last).has_value() && last.size() >= 2 && last[0] == '0' &&
           (last[1] == 'x' || last[1] == 'X');
}

Result<std::string> parse_ipv4(std::string_view host) {
    auto parts = split(host, '.');
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return make_error("invalid IPv4 address");
    std::vector<std::uint64_t> numbers;
    for (auto part : parts) {
        auto n = parse_ipv4_number(part);
        if (!n)
            return make_error("invalid IPv4 address");
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255)
            return make_error("invalid IPv4 address");
    std::uint64_t address = numbers.back();
    if (address >= (1ull << (8 * (5 - numbers.size()))))
        return make_error("invalid IPv4 address");
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    return std::to_string((address >> 24) & 255) + "." + std::to_string((address >> 16) & 255) +
           "." + std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

using Ipv6Address = std::array<std::uint16_t, 8>;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The WHATWG URL standard's IPv6 parser: up to eight hexadecimal pieces of at most four
// digits, one "::" for a run of zeros, an IPv4 address in the last 32 bits.
std::optional<Ipv6Address> parse_ipv6(std::string_view in) {
    Ipv6Address address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return k < in.size() ? in[k] : '\0'; };
    if (at(i) == ':') {
        if (at(i + 1) != ':')
            return std::nullopt;
        // compress is the index of the first piece after "::". Counting the "::" itself as a piece
        // makes it stand for at least one zero, so "::" next to eight written pieces is refused.
        i += 2;
        compress = ++piece;
    }
    while (i < in.size()) {
        // Text is left although all eight pieces are used; going on would write past the array.
        if (piece == 8)
            return std::nullopt;
        if (in[i] == ':') {
            if (compress)
                return std::nullopt;
            ++i;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && i < in.size() && hex_value(in[i]) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_value(in[i]));
            ++i;
            ++length;
        }
        if (at(i) == '.') {
            // An IPv4 tail fills two pieces, so piece may be 6 at most. Its first digits were read
            // as hexadecimal above, so i goes back to read them again as decimal.
            if (length == 0 || piece > 6)
                return std::nullopt;
            i -= length;
            int numbers_seen = 0;
            while (i < in.size()) {
                if (numbers_seen > 0) {
                    if (in[i] != '.' || numbers_seen >= 4)
                        return std::nullopt;
                    ++i;
                }
                if (!is_digit(at(i)))
                    return std::nullopt;
                std::optional<unsigned> part;
                while (is_digit(at(i))) {
                    const unsigned digit = static_cast<unsigned>(in[i] - '0');
                    if (!part)
                        part = digit;
                    else if (*part == 0)
                        return std::nullopt; // no leading zeros
                    else
                        part = *part * 10 + digit;
                    if (*part > 255)
                        return std::nullopt;
                    ++i;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *part);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece;
            }
            if (numbers_seen != 4)
                return std::nullopt;
            break;
        }
        if (at(i) == ':') {
            ++i;
            if (i >= in.size())
                return std::nullopt;
        } else if (i < in.size()) {
            return std::nullopt;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    // Moves the pieces written after "::" to the end and leaves zeros in the gap. For "::1",
    // compress is 1 and piece is 2, so one swap takes address[1] to address[7].
    if (compress) {
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

// The standard's IPv6 serialisation: lower-case hexadecimal without leading zeros, the
// first longest run of two or more zero pieces written as "::".
std::string serialize_ipv6(const Ipv6Address& address) {
    std::optional<std::size_t> compress;
    // Starting at 1 keeps a lone zero piece written out, and the strict comparison below keeps the
    // first of equal runs.
    std::size_t best = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t run = 0;
        while (i + run < 8 && address[i + run] == 0)
            ++run;
        if (run > best) {
            best = run;
            compress = i;
        }
        i += run == 0 ? 1 : run;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    bool ignore_zero = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore_zero && address[i] == 0)
            continue;
        ignore_zero = false;
        if (compress == i) {
            // The piece before has already written one ':', so one more completes the "::"; only
            // at the start are both needed. 1:0:0:2:0:0:0:3 becomes "1:0:0:2::3".
            out += i == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        std::string piece;
        for (unsigned v = address[i]; v != 0 || piece.empty(); v >>= 4)
            piece.insert(piece.begin(), kHex[v & 15]);
        out += piece;
        if (i != 7)
            out += ':';
    }
    return out;
}

bool is_single_dot(std::string_view segment) {
    return segment == "." || header_name_equals(segment, "%2e");
}

bool is_double_dot(std::string_view segment) {
    if (segment.size() == 2)
        return segment == "..";
    if (segment.size() == 4)
        return header_name_equals(segment, ".%2e") || header_name_equals(segment, "%2e.");
    return segment.size() == 6 && header_name_equals(segment, "%2e%2e");
}

// The path of a special URL as the standard writes it: segments percent-encoded, "." and
// ".." (also written with "%2e") removed, ".." taking the segment before it along.
std::string normalize_path(std::string_view raw) {
    if (!raw.empty() && raw.front() == '/')
        raw.remove_prefix(1);
    std::vector<std::string> segments;
    const auto parts = split(raw, '/');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // A dot segment at the end leaves a trailing slash: "/a/b/.." gives "/a/", not "/a". At
        // the root, ".." finds nothing to remove and the path stays there.
        if (is_double_dot(parts[i])) {
            if (!segments.empty())
                segments.pop_back();
            if (last)
                segments.emplace_back();
        } else if (is_single_dot(parts[i])) {
            if (last)
                segments.emplace_back();
        } else {
            segments.push_back(percent_encode(parts[i], kPathSet));
        }
    }
    std::string out;
    for (const auto& segment : segments)
        out += "/" + segment;
    return out.empty() ? "/" : out;
}

Result<std::string> parse_host(std::string_view raw) {
    if (raw.empty())
        return make_error("empty host");
    if (raw.front() == '[') {
        if (raw.back() != ']' || raw.size() < 2)
            return make_error("invalid IPv6 address");
        const auto address = parse_ipv6(raw.substr(1, raw.size() - 2));
        if (!address)
            return make_error("invalid IPv6 address");
        return "[" + serialize_ipv6(*address) + "]";
    }
    std::string host = percent_decode(raw);
    for (char& c : host) {
        const auto u = static_cast<unsigned char>(c);
        // International names would need IDNA mapping; no allowed host needs one.
        if (u >= 0x80)
            return make_error("non-ASCII host names are not supported");
        if (is_forbidden_domain_char(u))
            return make_error("invalid character in host");
        c = lower(c);
    }
    if (host.empty())
        return make_error("empty host");
    if (ends_in_number(host))
        return parse_ipv4(host);
    // A trailing dot is kept, so "localhost." remains a different host from "localhost".
    return host;
}

std::uint16_t default_port(std::string_view scheme) {
    return scheme == "https" ? 443 : 80;
}

} // namespace

// Tabs, LF and CR go wherever they stand, other controls and spaces only at the ends, so a line
// break inside the scheme does not hide it.
std::string strip_url_text(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && is_c0_or_space(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && is_c0_or_space(static_cast<unsigned char>(text[end - 1])))
        --end;
    std::string out;
    for (char c : text.substr(begin, end - begin))
        if (c != '\t' && c != '\n' && c != '\r')
            out += c;
    return out;
}

// Whatever stands before the first ':' must look like a scheme, so "example.com:80" yields
// "example.com" here and is refused only by parse_http_url.
Result<std::string> url_scheme(std::string_view text) {
    const std::string url = strip_url_text(text);
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url[0])))
        return make_error("not an absolute URL: " + url);
    std::string scheme;
    for (char c : std::string_view(url).substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return make_error("not an absolute URL: " + url);
        scheme += lower(c);
    }
    return scheme;
}

Result<HttpUrl> parse_http_url(std::string_view text) {
    auto scheme = url_scheme(text);
    if (!scheme)
        return scheme.error();
    if (scheme.value() != "http" && scheme.value() != "https")
        return make_error("not an http or https URL: " + std::string(text));
    const std::string url = strip_url_text(text);
    const auto invalid = [&](const std::string& why) {
        return make_error("invalid URL (" + why + "): " + url);
    };

    HttpUrl out;
    out.scheme = scheme.value();
    // The lower-cased scheme is as long as the one in url, so its size finds the ':'. After that,
    // any number of slashes or backslashes is skipped, even none.
    std::string_view rest = std::string_view(url).substr(out.scheme.size() + 1);
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
        rest.remove_prefix(1);

    // A backslash ends the authority just as '/' does: if "a\@b/" follows the scheme, the host is
    // "a" and "@b" belongs to the path.
    const auto authority_end = rest.find_first_of("/\\?#");
    std::string_view authority = rest.substr(0, authority_end);
    rest =
        authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);

    // The last '@' ends the user info, and the first ':' within it ends the user name:
    // "a@b:c:d@host" gives "a%40b" and "c%3Ad".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userinfo = authority.substr(0, at);
        const auto colon = userinfo.find(':');
        out.username = percent_encode(userinfo.substr(0, colon), kUserinfoSet);
        if (colon != std::string_view::npos)
            out.password = percent_encode(userinfo.substr(colon + 1), kUserinfoSet);
        authority.remove_prefix(at + 1);
    }

    std::string_view host_text = authority;
    std::string_view port_text;
    bool has_port = false;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // A ':' inside brackets belongs to an IPv6 address: "[::1]" has no port, "[::1]:8080" has port
    // 8080.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host_text = authority.substr(0, colon);
        port_text = authority.substr(colon + 1);
        has_port = true;
    }
    auto host = parse_host(host_text);
    if (!host)
        return invalid(host.error().message);
    out.host = host.value();

    if (has_port && !port_text.empty()) {
        std::uint32_t port = 0;
        for (char c : port_text) {
            if (c < '0' || c > '9')
                return invalid("bad port");
            port = port * 10 + static_cast<std::uint32_t>(c - '0');
            // Checked after each digit, so port cannot overflow however many digits follow.
            if (port > 65535)
                return invalid("port out of range");
        }
        // A default port is left unset, so "host:80" under http gives the same result as "host".
        if (port != default_port(out.scheme))
            out.port = static_cast<std::uint16_t>(port);
    }

    // The fragment is split off first, since a '?' after '#' belongs to it and starts no query.
    const auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        out.fragment = percent_encode(rest.substr(hash + 1), kFragmentSet);
        rest = rest.substr(0, hash);
    }
    const auto question = rest.find('?');
    if (question != std::string_view::npos) {
        out.query = percent_encode(rest.substr(question + 1), kQuerySet);
        rest = rest.substr(0, question);
    }
    std::string path(rest);
    std::replace(path.begin(), path.end(), '\\', '/');
    out.path = normalize_path(path);
    return out;
}

// A password without a user name is written as ":password@", and a query that is present but empty
// keeps its '?'.
std::string HttpUrl::serialize() const {
    std::string out = scheme + "://";
    if (!username.empty() || !password.empty()) {
        out += username;
        if (!password.empty())
            out += ":" + password;
        out += "@";
    }
    out += host;
    if (port)
        out += ":" + std::to_string(*port);
    out += path;
    if (query)
        out += "?" + *query;
    return out;
}

} // namespace orvane
