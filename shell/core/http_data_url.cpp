/*
 * Turns a data: URL into a media type and bytes. decode_data_url first rewrites the text as a URL
 * parser would, then splits it at the first comma: the left side gives the type and the base64
 * marker, the right side the content. The content is percent-decoded before any base64 step, so an
 * escaped character such as "%3D" works there too. The helpers keep no state, but
 * take_base64_marker shortens the view it is given.
 */
#include "http_data_url.h"

#include "base64.h"
#include "http_request_rules.h"
#include "http_url.h"
#include "mime_type.h"

namespace orvane {
namespace {

constexpr std::string_view kDefaultMimeType = "text/plain;charset=US-ASCII";

bool is_ascii_whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view trim_ascii_whitespace(std::string_view s) {
    while (!s.empty() && is_ascii_whitespace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_ascii_whitespace(s.back()))
        s.remove_suffix(1);
    return s;
}

// What the URL parser leaves of a data: URL's path and query: controls and non-ASCII
// percent-encoded (and in the query also space, '"', '#', '<' and '>').
std::string encode_like_the_url_parser(std::string_view text, std::string_view extra) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A '%' already in the text is left alone, so existing escapes survive. Byte 0xE9 becomes
        // "%E9": 0xE9 >> 4 is 14 and 0xE9 & 15 is 9.
        if (c < 0x20 || c > 0x7E || extra.find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Removes a trailing ";base64" (any case, spaces allowed before "base64") from mime.
bool take_base64_marker(std::string_view& mime) {
    constexpr std::string_view kMarker = "base64";
    if (mime.size() < kMarker.size() ||
        !header_name_equals(mime.substr(mime.size() - kMarker.size()), kMarker))
        return false;
    std::string_view rest = mime.substr(0, mime.size() - kMarker.size());
    while (!rest.empty() && rest.back() == ' ')
        rest.remove_suffix(1);
    // Without the ';' there is no marker and mime stays unchanged: "text/plain; base64" is cut to
    // "text/plain", while a lone "base64" is kept as the type.
    if (rest.empty() || rest.back() != ';')
        return false;
    rest.remove_suffix(1);
    mime = rest;
    return true;
}

// Forgiving base64: ASCII white space removed, the padding optional but, when given,
// only where it belongs.
Result<std::vector<std::uint8_t>> forgiving_base64_decode(std::string_view text) {
    std::string clean;
    for (char c : text)
        if (!is_ascii_whitespace(c))
            clean += c;
    // Padding is taken off only when it completes the last group of four: "YQ==" becomes "YQ",
    // while "YQ=" keeps its '=' and is refused below.
    if (clean.size() % 4 == 0) {
        for (int i = 0; i < 2 && !clean.empty() && clean.back() == '='; ++i)
            clean.pop_back();
    }
    if (clean.size() % 4 == 1)
        return make_error("base64 text has a length that cannot be decoded");
    if (clean.find('=') != std::string::npos)
        return make_error("base64 text has misplaced padding");
    // Puts the padding back, so base64_decode gets whole groups of four: "YQ" becomes "YQ=="
    // again.
    while (clean.size() % 4 != 0)
        clean += '=';
    return base64_decode(clean);
}

} // namespace

Result<DataUrlBody> decode_data_url(std::string_view text) {
    std::string url = strip_url_text(text);
    if (url.size() < 5 || !header_name_equals(std::string_view(url).substr(0, 5), "data:"))
        return make_error("not a data URL");
    std::string_view rest = std::string_view(url).substr(5);
    // The fragment is cut before the comma is looked for, so a comma after '#' does not count.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    std::string serialized;
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        serialized = encode_like_the_url_parser(rest.substr(0, question), "") + "?" +
                     encode_like_the_url_parser(rest.substr(question + 1), " \"#<>");
    } else {
        serialized = encode_like_the_url_parser(rest, "");
    }
    const std::string_view input = serialized;
    const auto comma = input.find(',');
    if (comma == std::string_view::npos)
        return make_error("data URL without a comma");

    std::string_view mime = trim_ascii_whitespace(input.substr(0, comma));
    const std::string body = percent_decode(input.substr(comma + 1));

    DataUrlBody out;
    if (take_base64_marker(mime)) {
        auto bytes = forgiving_base64_decode(body);
        if (!bytes)
            return make_error("data URL with invalid base64: " + bytes.error().message);
        out.bytes = std::move(bytes.value());
    } else {
        out.bytes.assign(body.begin(), body.end());
    }
    // A type that starts with ';' holds parameters only: ";charset=utf-8" is read as
    // "text/plain;charset=utf-8".
    const std::string full =
        !mime.empty() && mime.front() == ';' ? "text/plain" + std::string(mime) : std::string(mime);
    // A type that cannot be normalised falls back to the default instead of failing the decode.
    out.mime_type = normalize_mime_type(full).value_or(std::string(kDefaultMimeType));
    return out;
}

} // namespace orvane
