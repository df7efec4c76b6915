#pragma once
// An answer as every handler of the service writes it: status, headers and a body that is
// either text of its own, an immutable text shared with a cache, or an open file streamed in
// pieces (a download). The connection turns it into bytes once (wire_response.h).
#include "http/header_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace orvane::service {

// An open file descriptor, closed with the last owner.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release();

  private:
    int m_fd;
};

// A regular file sent from its start, size bytes long.
struct FileBody {
    FileDescriptor file;
    std::uint64_t size = 0;
};

struct Response {
    using SharedText = std::shared_ptr<const std::string>;
    using Body = std::variant<std::string, SharedText, FileBody>;

    int status = 200;
    HeaderList headers;
    Body body;

    Response() = default;
    Response(int status_code, Body content, std::string content_type);

    std::uint64_t body_size() const;
    // The body when it is held in memory (empty for a file).
    std::string_view body_text() const;
    const FileBody* file() const { return std::get_if<FileBody>(&body); }
    bool has_body() const { return body_size() > 0; }
};

} // namespace orvane::service
