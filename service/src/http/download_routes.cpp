#include "http/download_routes.h"

#include "http/reply.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>

namespace orvane::service {

namespace {
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kChunkBytes = 64 * 1024;
} // namespace

bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                      c == '_';
           });
}

void get_download(const httplib::Request& req, httplib::Response& res,
                  const std::optional<std::filesystem::path>& folder) {
    const std::string name = req.matches[1];
    std::error_code error;
    const auto file = folder ? *folder / name : std::filesystem::path();
    if (!folder || !is_plain_file_name(name) || !std::filesystem::is_regular_file(file, error)) {
        return reply_error(res, 404, "No such download");
    }
    const auto size = std::filesystem::file_size(file, error);
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (error || !*stream)
        return reply_error(res, 404, "No such download");

    // Installers are large: stream them instead of reading them into memory.
    res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    res.set_content_provider(
        static_cast<std::size_t>(size), "application/octet-stream",
        [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::string buffer(std::min(length, kChunkBytes), '\0');
            stream->seekg(static_cast<std::streamoff>(offset));
            stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = stream->gcount();
            if (got <= 0)
                return false;
            return sink.write(buffer.data(), static_cast<std::size_t>(got));
        });
}

} // namespace orvane::service
