/*
 * Builds one log line per request from the UTC time, method, path, status and duration. The
 * client-supplied parts go through append_escaped, so a line break or space in them cannot split
 * the line or shift its fields.
 */
#include "http/request_log.h"

#include <cstdio>
#include <ctime>
#include <optional>

namespace orvane::service {

namespace {

void append_escaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Space (0x20) and '%' are escaped too: "/a b" is written as "/a%20b", and a literal '%'
        // as "%25", which keeps the escaped text unambiguous.
        if (c > 0x20 && c < 0x7f && c != '%') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
}

std::string utc_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

} // namespace

std::string format_request_line(std::string_view method, std::string_view path, int status,
                                std::chrono::nanoseconds elapsed) {
    std::string line = utc_timestamp();
    line += ' ';
    append_escaped(line, method.substr(0, 16));
    line += ' ';
    // The cut comes before escaping, so 512 path bytes may take up to 1536 characters.
    append_escaped(line, path.substr(0, 512));
    char tail[64];
    std::snprintf(tail, sizeof tail, " %d %.2fms\n", status,
                  std::chrono::duration<double, std::milli>(elapsed).count());
    line += tail;
    return line;
}

} // namespace orvane::service
