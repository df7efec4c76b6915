/*
 * Keeps one cookie store in a libcurl share handle that attached requests read and update. The
 * constructor fills it from the cookie file through a temporary easy handle, and persist() takes a
 * full snapshot back to the file. libcurl calls lock() and unlock() around its use of the shared
 * data.
 */
#include "cookie_jar.h"

#include <stdexcept>

namespace orvane::net {

CookieJar::CookieJar(std::filesystem::path file) : m_file(std::move(file)) {
    init_curl_once();
    m_share.reset(curl_share_init());
    if (!m_share)
        throw std::runtime_error("cannot create the cookie share");
    curl_share_setopt(m_share.get(), CURLSHOPT_LOCKFUNC, &CookieJar::lock);
    curl_share_setopt(m_share.get(), CURLSHOPT_UNLOCKFUNC, &CookieJar::unlock);
    // Reaches both callbacks as self, so the jar must stay at one address.
    curl_share_setopt(m_share.get(), CURLSHOPT_USERDATA, this);
    if (curl_share_setopt(m_share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK)
        throw std::runtime_error("cannot share cookies");

    CurlEasy loader(curl_easy_init());
    if (!loader)
        throw std::runtime_error("cannot create a curl handle");
    // Attached before loading, so the cookies land in the share and outlive this handle.
    attach(loader.get());
    for (const auto& line : m_file.initial_lines())
        curl_easy_setopt(loader.get(), CURLOPT_COOKIELIST, line.c_str());
}

void CookieJar::attach(CURL* easy) const {
    check(curl_easy_setopt(easy, CURLOPT_SHARE, m_share.get()), "cookie share");
    // The engine on, no file of curl's own.
    check(curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""), "cookie engine");
}

void CookieJar::persist(CURL* easy) {
    // Held from snapshot to save, so an older list cannot overwrite a newer one.
    std::lock_guard guard(m_save_lock);
    curl_slist* raw = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &raw) != CURLE_OK)
        return;
    CurlSlist list(raw);
    std::vector<std::string> lines;
    for (auto* item = list.get(); item; item = item->next)
        lines.emplace_back(item->data);
    (void)m_file.save(lines); // nobody to tell; the old file stays whole
}

void CookieJar::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CookieJar*>(self)->m_locks[static_cast<std::size_t>(data)].lock();
}

void CookieJar::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CookieJar*>(self)->m_locks[static_cast<std::size_t>(data)].unlock();
}

} // namespace orvane::net
