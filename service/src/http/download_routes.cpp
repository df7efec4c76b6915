#include "http/download_routes.h"

#include "http/error_reply.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace orvane::service {

namespace {

constexpr std::size_t kMaxNameLength = 255;

// The regular file of that name directly in the folder, opened for reading. O_NOFOLLOW
// refuses a symbolic link as the last part; O_NONBLOCK keeps a FIFO from stalling the open.
std::optional<FileBody> open_regular_file(const std::filesystem::path& folder,
                                          const std::string& name) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return std::nullopt;
    FileDescriptor file(
        ::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileBody{std::move(file), static_cast<std::uint64_t>(info.st_size)};
}

} // namespace

bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                      c == '_';
           });
}

Response get_download(const Request& req, const std::optional<std::filesystem::path>& folder) {
    const auto& name = req.path_param(0);
    auto file =
        folder && is_plain_file_name(name) ? open_regular_file(*folder, name) : std::nullopt;
    if (!file)
        return reply_failure(not_found("No such download"));
    // Installers are large: the connection streams the file instead of reading it whole.
    Response res(200, std::move(*file), "application/octet-stream");
    res.headers.set("Content-Disposition", "attachment; filename=\"" + name + "\"");
    return res;
}

} // namespace orvane::service
