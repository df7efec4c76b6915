/*
 * Converts bytes to padded base64 and back. Both directions work on groups of three bytes and four
 * symbols held in one 24-bit number, and both write through a pointer into a buffer sized
 * beforehand.
 */
#include "base64.h"

#include <array>

namespace orvane {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts kAlphabet at compile time: 'A' gives 0, '/' gives 63, and a byte outside the alphabet
// gives -1, '=' included.
constexpr std::array<int, 256> make_reverse() {
    std::array<int, 256> table{};
    for (auto& v : table)
        v = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    return table;
}
constexpr auto kReverse = make_reverse();

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

} // namespace

std::string base64_encode(const std::uint8_t* data, std::size_t size) {
    // Written through a pointer: bodies of megabytes pass here on their way to the bridge.
    std::string out((size + 2) / 3 * 4, '\0');
    char* p = out.data();
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3, p += 4) {
        // The bytes of "Man" make 0x4D616E, whose sextets 19, 22, 5 and 46 are written as "TWFu".
        const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        p[0] = kAlphabet[(n >> 18) & 63];
        p[1] = kAlphabet[(n >> 12) & 63];
        p[2] = kAlphabet[(n >> 6) & 63];
        p[3] = kAlphabet[n & 63];
    }
    // One or two bytes are left over: "M" becomes "TQ==" and "Ma" becomes "TWE=".
    if (const std::size_t rest = size - i; rest > 0) {
        std::uint32_t n = data[i] << 16;
        if (rest == 2)
            n |= data[i + 1] << 8;
        p[0] = kAlphabet[(n >> 18) & 63];
        p[1] = kAlphabet[(n >> 12) & 63];
        p[2] = rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        p[3] = '=';
    }
    return out;
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    // Room for every whole group plus one spare; white space only makes this an overestimate, and
    // the resize at the end trims it.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::uint8_t* p = out.data();
    std::uint32_t group = 0; // sextets of the current group of four
    int filled = 0;
    int pad = 0;
    std::size_t symbols = 0;
    for (char c : text) {
        if (is_space(c))
            continue;
        ++symbols;
        if (c == '=') {
            // Padding only at the end of the last group, at most two.
            if (filled < 2)
                return make_error("base64 text has misplaced padding");
            ++pad;
            group <<= 6;
        } else {
            if (pad > 0)
                return make_error("base64 text has misplaced padding");
            const int v = kReverse[static_cast<unsigned char>(c)];
            if (v < 0)
                return make_error("base64 text has a character outside the alphabet");
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        // A padded group fills up like any other, its '=' counting as zero bits: "TQ==" writes 4D
        // 00 00. With filled back at 0, a further '=' is refused.
        if (++filled == 4) {
            *p++ = static_cast<std::uint8_t>(group >> 16);
            *p++ = static_cast<std::uint8_t>(group >> 8);
            *p++ = static_cast<std::uint8_t>(group);
            group = 0;
            filled = 0;
        }
    }
    if (symbols % 4 != 0)
        return make_error("base64 text has a length that is not a multiple of 4");
    // pad is 1 or 2 here and a whole group has been written, so p stays inside the buffer; "TQ=="
    // keeps only 4D.
    if (pad > 0) {
        // The last group was written in full; drop its padded bytes.
        p -= pad;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

} // namespace orvane
