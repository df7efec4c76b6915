/*
 * Finds the download folder in the text of the user-dirs file and shortens paths for display.
 * download_folder walks the lines, folder_of unquotes and resolves a matching value, and without a
 * usable one the result is Downloads under home. Nothing here looks at the disk, so the folder
 * returned need not exist.
 */
#include "download_folder.h"

namespace orvane {
namespace {

constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=";

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The folder of one XDG_DOWNLOAD_DIR="…" value: "$HOME/…" or an absolute path, with
// backslash escapes as the format writes them.
std::optional<std::filesystem::path> folder_of(std::string_view value,
                                               const std::filesystem::path& home) {
    // The size test keeps a lone quote from passing as both the opening and the closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        text += value[i];
    }
    if (text == "$HOME")
        return home;
    // relative_path drops further leading slashes: $HOME//x leaves /x, and appending an absolute
    // path would discard home.
    if (text.starts_with("$HOME/"))
        return home / std::filesystem::path(text.substr(6)).relative_path();
    if (text.starts_with("/"))
        return std::filesystem::path(text);
    return std::nullopt;
}

} // namespace

std::filesystem::path download_folder(const std::optional<std::string>& user_dirs,
                                      const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    if (user_dirs) {
        std::string_view rest = *user_dirs;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            const std::string_view line = trimmed(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            // A later line replaces an earlier one even when its value is unusable, and then the
            // default applies.
            if (line.starts_with(kKey))
                found = folder_of(trimmed(line.substr(kKey.size())), home); // the last one counts
        }
    }
    return found ? found->lexically_normal() : home / "Downloads";
}

std::string shown_path(const std::filesystem::path& path, const std::filesystem::path& home) {
    std::string text = path.string();
    std::string prefix = home.lexically_normal().string();
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    // The slash test matches whole folder names: with home /home/a, /home/a/x becomes ~/x, but
    // /home/ab/x stays as it is. The home folder itself is shown in full.
    if (prefix.size() > 1 && text.size() > prefix.size() && text.starts_with(prefix) &&
        text[prefix.size()] == '/')
        return "~" + text.substr(prefix.size());
    return text;
}

} // namespace orvane
