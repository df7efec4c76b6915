/*
 * Reads a cookie jar into memory and writes it back whole. The constructor makes sure that folder
 * and file exist and keeps the lines parse_cookie_file accepts; save drops the expired lines, adds
 * the header and puts the result in the jar's place. Lines travel as plain text, so a kept line is
 * written back byte for byte. save leaves the lines in memory alone, so initial_lines goes on
 * showing what the constructor read.
 */
#include "cookie_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

constexpr std::string_view kHeader = "# Netscape HTTP Cookie File";
constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto tab = line.find('\t', start);
        // Empty fields count: n tabs give n + 1 fields, so a line ending in a tab still has its
        // empty value as the seventh.
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

bool is_flag(std::string_view s) {
    return s == "TRUE" || s == "FALSE";
}

bool is_expiry(std::string_view s) {
    // One leading minus is allowed, but a lone minus or an empty field is no expiry.
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The shape of a line as libcurl writes it: domain, tail match, path, secure, expiry,
// name, value. Path, name and value may be empty (libcurl writes "Path=" and "x=" so);
// their content is libcurl's business, since libcurl reads them back.
bool is_cookie_line(std::string_view line) {
    // The prefix is a mark on the cookie, not part of its domain, so it goes before the split and
    // field 0 is the bare domain.
    if (line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix)
        line.remove_prefix(kHttpOnlyPrefix.size());
    const auto f = split_tabs(line);
    return f.size() == 7 && !f[0].empty() && is_flag(f[1]) && is_flag(f[3]) && is_expiry(f[4]);
}

std::string errno_text() {
    return std::strerror(errno);
}

// Writes all of data to fd; false on any error.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // write may take fewer bytes than asked, so the loop goes on with the remainder.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::vector<std::string> parse_cookie_file(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        // A carriage return at the end stays: it belongs to the cookie's value.
        const std::string_view line = content.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        // HttpOnly cookies also start with #, so their prefix must be ruled out before a line
        // counts as a comment.
        const bool comment =
            line.front() == '#' && line.substr(0, kHttpOnlyPrefix.size()) != kHttpOnlyPrefix;
        // One line that is not a cookie costs that line, never the rest of the jar.
        if (!comment && is_cookie_line(line))
            lines.emplace_back(line);
    }
    return lines;
}

std::vector<std::string> unexpired_cookie_lines(const std::vector<std::string>& lines,
                                                long long now) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        const auto fields = split_tabs(line);
        // Guards fields[4], as a caller may pass lines that never went through parse_cookie_file.
        if (fields.size() != 7)
            continue;
        const long long expiry = std::atoll(std::string(fields[4]).c_str());
        // With now at 1000, expiries 0 and 1001 stay, while 1000 and -1 go.
        if (expiry == 0 || expiry > now)
            out.push_back(line);
    }
    return out;
}

std::string format_cookie_file(const std::vector<std::string>& lines) {
    std::string out(kHeader);
    out += "\n";
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

CookieFile::CookieFile(std::filesystem::path path) : m_path(std::move(path)) {
    std::error_code ec;
    const auto folder = m_path.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            throw std::runtime_error("cannot create the folder " + folder.string() + ": " +
                                     ec.message());
        ::chmod(folder.c_str(), 0700);
    }
    // The mode counts only when this call creates the file; an existing jar keeps its own until a
    // save replaces it.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot open the cookie file " + m_path.string() + ": " +
                                 errno_text());

    std::string content;
    char buffer[16384];
    bool readable = true;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readable = false;
        if (n <= 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // A jar that opens but fails while being read leaves the initial lines empty and does not
    // throw.
    if (!readable)
        return;
    m_initial = parse_cookie_file(content);
}

std::optional<Error> CookieFile::save(const std::vector<std::string>& lines) const {
    const std::string content =
        format_cookie_file(unexpired_cookie_lines(lines, std::time(nullptr)));
    // The temporary file lies beside the jar because rename cannot cross file systems. mkostemp
    // replaces the X's in place, so temp then holds the real name.
    std::string temp = m_path.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return make_error("cannot create a temporary cookie file: " + errno_text());
    ::fchmod(fd, 0600);
    // The data is flushed before the rename, so that the jar's name does not move to content still
    // waiting to be stored.
    const bool written = write_all(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), m_path.c_str()) != 0) {
        // Taken before unlink, which may set errno itself.
        const std::string why = errno_text();
        ::unlink(temp.c_str());
        return make_error("cannot write the cookie file: " + why);
    }
    return std::nullopt;
}

} // namespace orvane
