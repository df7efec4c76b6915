#include "http_data_url.h"

#include "base64.h"
#include "http_request_rules.h"
#include "http_url.h"

namespace orvane {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
        s.remove_suffix(1);
    return s;
}

} // namespace

Result<DataUrlBody> decode_data_url(std::string_view text) {
    std::string url = strip_url_text(text);
    if (url.size() < 5 || !header_name_equals(std::string_view(url).substr(0, 5), "data:"))
        return make_error("not a data URL");
    std::string_view rest = std::string_view(url).substr(5);
    if (const auto hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    const auto comma = rest.find(',');
    if (comma == std::string_view::npos)
        return make_error("data URL without a comma");

    std::string_view mime = trim(rest.substr(0, comma));
    const std::string body = percent_decode(rest.substr(comma + 1));

    bool is_base64 = false;
    if (const auto semi = mime.rfind(';');
        semi != std::string_view::npos &&
        header_name_equals(trim(mime.substr(semi + 1)), "base64")) {
        is_base64 = true;
        mime = trim(mime.substr(0, semi));
    }

    DataUrlBody out;
    out.mime_type =
        mime.empty() || mime.front() == ';' ? "text/plain" + std::string(mime) : std::string(mime);
    if (mime.empty())
        out.mime_type = "text/plain;charset=US-ASCII";
    if (is_base64) {
        // Forgiving base64: white space ignored, missing padding tolerated.
        std::string clean;
        for (char c : body)
            if (static_cast<unsigned char>(c) > 0x20)
                clean += c;
        while (clean.size() % 4 != 0)
            clean += '=';
        auto bytes = base64_decode(clean);
        if (!bytes)
            return make_error("data URL with invalid base64: " + bytes.error().message);
        out.bytes = std::move(bytes.value());
    } else {
        out.bytes.assign(body.begin(), body.end());
    }
    return out;
}

} // namespace orvane
