#pragma once
// The cookie jar shared by every request: libcurl's cookie engine in a share handle,
// filled from the cookie file at start and written back whole whenever a response
// sets a cookie.
// Thread rule: attach() and persist() may run on any thread; one lock guards the jar.
#include "core/cookie_file.h"
#include "curl_handles.h"

#include <array>
#include <filesystem>
#include <mutex>

namespace orvane::net {

class CookieJar {
  public:
    // Throws when the cookie file's folder cannot be created or the file cannot be opened.
    explicit CookieJar(std::filesystem::path file);
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // Makes a request use the jar.
    // Throws std::runtime_error when curl refuses the jar.
    void attach(CURL* easy) const;

    // Writes every cookie of the jar to the file; easy must be attached. A failed write
    // keeps the previous file.
    void persist(CURL* easy);

  private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
    static void unlock(CURL*, curl_lock_data data, void* self);

    CookieFile m_file;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
    std::mutex m_save_lock;
    CurlShare m_share;
};

} // namespace orvane::net
