/*
 * Manages the ownership of open descriptors and gives one view of the different body kinds.
 * Headers and size can be settled without reading a file, since its size is carried beside the
 * descriptor.
 */
#include "http/response.h"

#include <unistd.h>

namespace orvane::service {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileDescriptor::release() {
    const int fd = m_fd;
    // After this the destructor no longer closes it; the caller must.
    m_fd = -1;
    return fd;
}

Response::Response(int status_code, Body content, std::string content_type)
    : status(status_code), body(std::move(content)) {
    headers.set("Content-Type", std::move(content_type));
}

std::uint64_t Response::body_size() const {
    if (const auto* file_body = file())
        return file_body->size;
    return body_text().size();
}

std::string_view Response::body_text() const {
    if (const auto* text = std::get_if<std::string>(&body))
        return *text;
    // A null shared pointer reads as an empty body.
    if (const auto* shared = std::get_if<SharedText>(&body))
        return *shared ? std::string_view(**shared) : std::string_view();
    return {};
}

} // namespace orvane::service
