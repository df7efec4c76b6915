#include "http/request_log.h"

#include <cstdio>
#include <ctime>
#include <optional>

namespace orvane::service {

namespace {

using Clock = std::chrono::steady_clock;

// A request is routed and answered on one server thread, so its start time can live there.
thread_local std::optional<Clock::time_point> t_request_start;

void append_escaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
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

void note_request_start() {
    t_request_start = Clock::now();
}

std::string format_request_line(std::string_view method, std::string_view path, int status,
                                std::chrono::nanoseconds elapsed) {
    std::string line = utc_timestamp();
    line += ' ';
    append_escaped(line, method.substr(0, 16));
    line += ' ';
    append_escaped(line, path.substr(0, 512));
    char tail[64];
    std::snprintf(tail, sizeof tail, " %d %.2fms\n", status,
                  std::chrono::duration<double, std::milli>(elapsed).count());
    line += tail;
    return line;
}

void log_request(LogWriter& log, const httplib::Request& req, const httplib::Response& res) {
    const auto elapsed =
        t_request_start ? Clock::now() - *t_request_start : Clock::duration::zero();
    t_request_start.reset();
    const auto line = format_request_line(req.method, req.path, res.status, elapsed);
    log.append(line);
}

} // namespace orvane::service
