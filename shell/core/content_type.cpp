/*
 * Picks a file's content type from its leading bytes or, failing that, from the extension of the
 * requested path. content_type_for joins the two and has a type for every input, empty content
 * included, because type_for_extension ends in a default. HTML and XML are looked for after
 * leading whitespace, while the other signatures must start at the very first byte.
 */
#include "content_type.h"

#include <array>
#include <cctype>

namespace orvane {
namespace {

bool starts_with_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // toupper is undefined for negative values other than EOF, so bytes above 0x7f are cast to
        // unsigned first.
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

bool is_whitespace_byte(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// An HTML tag name followed by a space or '>' (the HTML sniffing rule).
bool starts_with_html_tag(std::string_view text) {
    static constexpr std::array<std::string_view, 17> kTags = {"<!DOCTYPE HTML",
                                                               "<HTML",
                                                               "<HEAD",
                                                               "<SCRIPT",
                                                               "<IFRAME",
                                                               "<H1",
                                                               "<DIV",
                                                               "<FONT",
                                                               "<TABLE",
                                                               "<A",
                                                               "<STYLE",
                                                               "<TITLE",
                                                               "<B",
                                                               "<BODY",
                                                               "<BR",
                                                               "<P",
                                                               "<!--"};
    // The byte after the tag keeps short names from matching longer ones: for a BODY tag the entry
    // for B fails on the O that follows, and the loop goes on to the BODY entry. A tag that ends
    // the text does not match.
    for (std::string_view tag : kTags) {
        if (starts_with_ci(text, tag) && text.size() > tag.size() &&
            (text[tag.size()] == ' ' || text[tag.size()] == '>')) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::string> sniff_content_type(std::string_view content) {
    std::string_view text = content;
    while (!text.empty() && is_whitespace_byte(text.front())) {
        text.remove_prefix(1);
    }
    if (starts_with_html_tag(text)) {
        return "text/html";
    }
    if (text.starts_with("<?xml")) {
        return "text/xml";
    }
    if (content.starts_with("%PDF-")) {
        return "application/pdf";
    }
    if (content.starts_with("GIF87a") || content.starts_with("GIF89a")) {
        return "image/gif";
    }
    if (content.starts_with("\x89PNG\r\n\x1a\n")) {
        return "image/png";
    }
    if (content.starts_with("\xff\xd8\xff")) {
        return "image/jpeg";
    }
    // Bytes 4 to 7 of a RIFF file hold its size, so only the parts around them are compared. The
    // length test comes first because substr(8, 4) throws on content shorter than 8 bytes.
    if (content.size() >= 12 && content.starts_with("RIFF") && content.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    // The length is given because the literal starts with a zero byte: without it the prefix would
    // be empty and match everything.
    if (content.starts_with(std::string_view("\x00\x00\x01\x00", 4))) {
        return "image/x-icon";
    }
    return std::nullopt;
}

std::string type_for_extension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // Cutting the folders off first keeps their dots out: /v1.2/app has the name app, no
    // extension, and so text/html.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot);
    if (ext == ".js") {
        return "text/javascript";
    }
    if (ext == ".css") {
        return "text/css";
    }
    if (ext == ".svg") {
        return "image/svg+xml";
    }
    return "text/html";
}

std::string content_type_for(std::string_view requested_path, std::string_view content) {
    // An SVG that opens with an XML declaration would be sniffed as text/xml, so its path decides
    // instead.
    if (!requested_path.ends_with(".svg")) {
        if (auto sniffed = sniff_content_type(content)) {
            return *sniffed;
        }
    }
    return type_for_extension(requested_path);
}

} // namespace orvane
