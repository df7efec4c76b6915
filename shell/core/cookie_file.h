#pragma once
// The cookie jar's file: Netscape cookie lines (the form libcurl imports and exports),
// read once at start and rewritten whole through a temporary file and a rename, so a
// crash leaves either the old jar or the new one, never a mix.
#include "result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The cookie lines of a jar file. Comments, blank lines and lines that are not cookie
// lines are skipped one by one; every line libcurl writes is a cookie line.
std::vector<std::string> parse_cookie_file(std::string_view content);

std::string format_cookie_file(const std::vector<std::string>& lines);

// The lines whose cookie has not expired by now (seconds since 1970); session cookies
// (expiry 0) stay.
std::vector<std::string> unexpired_cookie_lines(const std::vector<std::string>& lines,
                                                long long now);

// Thread rule: save() may be called from any thread; callers serialise saves themselves.
class CookieFile {
  public:
    // Creates the folder (mode 0700) and the file (mode 0600) when missing and reads the
    // jar. Throws std::runtime_error when either cannot be created or the file cannot be
    // opened. Lines that are not cookies are left out.
    explicit CookieFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }
    const std::vector<std::string>& initial_lines() const { return m_initial; }

    // Replaces the file with the given cookie lines, expired ones left out; the old file
    // stays on failure.
    std::optional<Error> save(const std::vector<std::string>& lines) const;

  private:
    std::filesystem::path m_path;
    std::vector<std::string> m_initial;
};

} // namespace orvane
