/*
 * Performs one blocking libcurl transfer per get() call and returns the outcome as a value. Each
 * call takes an easy handle from a pool, sets its options, runs it with callbacks that write into
 * a Transfer on the caller's stack, then resets the handle and gives it back. The share handle
 * joins the connections, TLS sessions and DNS answers of all calls, guarded by mutexes that
 * libcurl locks through two callbacks. A failed transfer ends with status 0, an empty body and a
 * text in error.
 */
#include "market/live/upstream_http.h"

#include "core/wait_scope.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>

namespace orvane::service::market {
namespace {

// libcurl wants its global set-up done before other calls; the function-local static in Shared()
// runs it once per process, even when several clients are built at the same time.
struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// What one transfer collects; the write callback stops the transfer past the limit.
struct Transfer {
    std::size_t limit = 0;
    bool too_large = false;
    HttpResponse* response = nullptr;
    // Points into the caller's request, so it is valid only while get() runs.
    const std::function<bool(const sockaddr*)>* address_allowed = nullptr;
};

// libcurl calls this in place of its own socket() call. Returning CURL_SOCKET_BAD fails that
// connection attempt, and the flag lets the caller tell a refused address from an ordinary
// connection error.
curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* transfer = static_cast<Transfer*>(user);
    if (!(*transfer->address_allowed)(&address->addr)) {
        transfer->response->address_refused = true;
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype, address->protocol);
}

// Checks before appending, so the body never grows past the limit. The bytes arrive already
// decoded, so a small compressed answer that unpacks to a huge one is stopped here too.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->response->body.size() + bytes > transfer->limit) {
        transfer->too_large = true;
        return 0; // aborts with CURLE_WRITE_ERROR
    }
    transfer->response->body.append(data, bytes);
    return bytes;
}

// Expects name in lower case, since only the line's characters are lowered before the comparison.
bool starts_with_name(std::string_view line, std::string_view name) {
    if (line.size() < name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i])
            return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// libcurl hands over one complete header line per call, the status line included. Returning any
// other count than the one received would abort the transfer, so unwanted lines are accepted and
// ignored.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // A redirect's headers come first; only the last answer's cookies count.
    if (line.starts_with("HTTP/"))
        transfer->response->set_cookies.clear();
    constexpr std::string_view kSetCookie = "set-cookie:";
    if (starts_with_name(line, kSetCookie)) {
        auto value = trimmed(line.substr(kSetCookie.size()));
        // Drops the cookie's attributes: "a=1; Path=/" becomes "a=1". Without a ';' the whole
        // value stays.
        value = value.substr(0, value.find(';'));
        if (value.find('=') != std::string_view::npos && value.size() < 4096)
            transfer->response->set_cookies.emplace_back(value);
    }
    return size * count;
}

// The time a transfer may take: the request's own (or the client's), and never past the
// deadline of the work it is part of. Nothing when that deadline has passed.
std::optional<long> transfer_ms(const HttpRequest& request, long client_total_ms) {
    const long own_ms = request.timeout_ms > 0 ? request.timeout_ms : client_total_ms;
    const auto deadline = waiting_deadline();
    if (!deadline)
        return own_ms;
    // The cast drops fractions, so less than a millisecond left counts as 0 and is refused below.
    // That matters because libcurl reads a timeout of 0 as no limit at all.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          *deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0)
        return std::nullopt;
    // With 15000 ms of its own and 3200 ms left before the deadline, the transfer gets 3200.
    return std::min<long>(own_ms, static_cast<long>(left));
}

} // namespace

// One share handle for the connection cache, TLS sessions and DNS answers, and a pool of easy
// handles so that each call reuses a handle (and its settings) instead of building one.
struct UpstreamHttp::Shared {
    Shared() {
        static GlobalInit init;
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
        // The lock callbacks get this pointer back, so the object must keep its address;
        // UpstreamHttp holds it through a unique_ptr.
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }
    ~Shared() {
        // Idle handles go before the share, because curl_easy_reset leaves the share attached and
        // curl_share_cleanup refuses while a handle still uses it.
        for (CURL* handle : idle)
            curl_easy_cleanup(handle);
        curl_share_cleanup(share);
        curl_slist_free_all(pinned);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Shared*>(user)->locks[static_cast<std::size_t>(data) % kLocks].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Shared*>(user)->locks[static_cast<std::size_t>(data) % kLocks].unlock();
    }

    // Reuses the handle returned last. With none idle, a new one is made outside the lock; the
    // result is null when libcurl cannot create it.
    CURL* take() {
        {
            std::lock_guard lock(pool_mutex);
            if (!idle.empty()) {
                CURL* handle = idle.back();
                idle.pop_back();
                return handle;
            }
        }
        return curl_easy_init();
    }
    void give_back(CURL* handle) {
        // Clears the pointers to the finished call's stack and request, so that the next user of
        // the handle starts from libcurl's defaults.
        curl_easy_reset(handle);
        std::lock_guard lock(pool_mutex);
        if (idle.size() < kMaxIdle)
            idle.push_back(handle);
        else
            curl_easy_cleanup(handle);
    }

    static constexpr std::size_t kLocks = 8;
    // Bounds only the handles kept for reuse: more than 32 calls may run at once, and the surplus
    // is freed on return.
    static constexpr std::size_t kMaxIdle = 32;
    CURLSH* share = nullptr;
    curl_slist* pinned = nullptr;
    std::array<std::mutex, kLocks> locks;
    std::mutex pool_mutex;
    std::vector<CURL*> idle;
};

UpstreamHttp::UpstreamHttp(HttpSettings settings)
    : m_settings(std::move(settings)), m_shared(std::make_unique<Shared>()) {
    // The list is built here once and only read by get(), so calls can share it without a lock.
    for (const auto& entry : m_settings.pinned_addresses)
        m_shared->pinned = curl_slist_append(m_shared->pinned, entry.c_str());
}

UpstreamHttp::~UpstreamHttp() = default;

HttpResponse UpstreamHttp::get(const HttpRequest& request) const {
    HttpResponse response;
    // Worked out before a handle is taken, so this early return has nothing to give back.
    const auto total_ms = transfer_ms(request, m_settings.total_timeout_ms);
    if (!total_ms) {
        response.error = "no time left for the request";
        return response;
    }
    Transfer transfer;
    transfer.limit = request.max_body_bytes ? request.max_body_bytes : m_settings.max_body_bytes;
    transfer.response = &response;

    CURL* handle = m_shared->take();
    if (!handle) {
        response.error = "cannot start an HTTP transfer";
        return response;
    }
    curl_slist* headers = nullptr;
    // libcurl does not copy the list given to CURLOPT_HTTPHEADER, so it has to live until the
    // transfer is over.
    for (const auto& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());

    curl_easy_setopt(handle, CURLOPT_SHARE, m_shared->share);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // HTTP/2 is tried only over TLS; plain http stays on HTTP/1.1.
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which do not work well with many threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    const std::string& agent =
        request.user_agent.empty() ? m_settings.user_agent : request.user_agent;
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    // The total time counts from the start: an answer sent a byte at a time is cut at it.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     std::min(m_settings.connect_timeout_ms, *total_ms));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, *total_ms);
    if (m_shared->pinned)
        curl_easy_setopt(handle, CURLOPT_RESOLVE, m_shared->pinned);
    if (request.direct)
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
    if (request.address_allowed) {
        transfer.address_allowed = &request.address_allowed;
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &on_open_socket);
        curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &transfer);
    }
    // Refuses early when the server declares a larger size; on_body() covers answers whose size is
    // not declared or grows when decoded.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.limit));
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, ""); // every encoding libcurl decodes
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    if (request.follow_redirects) {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }

    const CURLcode code = curl_easy_perform(handle);
    // A 404 or 500 also lands here, because libcurl counts any complete answer as success; the
    // caller has to look at status.
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        // The strings from curl_easy_getinfo belong to the handle, so they are copied into the
        // response before the handle goes back.
        const char* type = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            response.content_type = type;
        const char* location = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            response.location = location;
    } else {
        // Drops what had already arrived, so a partial body cannot pass for a complete one.
        response.body.clear();
        response.error = transfer.too_large || code == CURLE_FILESIZE_EXCEEDED
                             ? "answer larger than " + std::to_string(transfer.limit) + " bytes"
                             : curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    m_shared->give_back(handle);
    return response;
}

} // namespace orvane::service::market
