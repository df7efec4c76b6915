#include "http_transfer.h"

#include "core/http_request_rules.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace orvane::net {
namespace {

// libcurl's own connect limit is 300 s when none is set; the longest it takes (INT_MAX
// milliseconds, about 24 days) stands for "no limit". A year was refused, leaving the 300 s.
constexpr long kNoConnectLimitSeconds = INT_MAX / 1000;
constexpr long kIdleConnectionSeconds = 90;
constexpr long kReceiveBufferBytes = 256 * 1024;

std::string to_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool has_header(const HeaderList& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return header_name_equals(h.first, name); });
}

// libcurl reads only lower-case http_proxy (upper case is left alone for CGI's sake);
// the shell honours HTTP_PROXY too. https_proxy, HTTPS_PROXY and NO_PROXY libcurl reads itself.
std::optional<std::string> http_proxy_from_environment(std::string_view url) {
    if (url.substr(0, 5) != "http:")
        return std::nullopt;
    if (std::getenv("http_proxy"))
        return std::nullopt;
    if (const char* upper = std::getenv("HTTP_PROXY"); upper && *upper)
        return std::string(upper);
    return std::nullopt;
}

} // namespace

Transfer::Transfer(std::uint64_t rid, const RequestSpec& spec, CookieJar& jar,
                   TransferObserver& observer)
    : m_rid(rid), m_jar(&jar), m_observer(&observer), m_easy(curl_easy_init()),
      m_max_redirections(spec.max_redirections) {
    if (!m_easy)
        throw std::runtime_error("cannot create a curl handle");
    CURL* e = m_easy.get();
    // Each option by what it is for: a refused one fails the open, naming it.
    const auto set = [e](CURLoption option, auto value, const char* what) {
        check(curl_easy_setopt(e, option, value), what);
    };
    set(CURLOPT_URL, spec.url.c_str(), "bad URL");
    set(CURLOPT_PRIVATE, this, "private pointer");
    set(CURLOPT_ERRORBUFFER, m_error, "error buffer");
    set(CURLOPT_NOSIGNAL, 1L, "no signals");
    set(CURLOPT_PROTOCOLS_STR, "http,https", "protocols");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https", "redirect protocols");
    set(CURLOPT_HEADERFUNCTION, &Transfer::on_header, "header callback");
    set(CURLOPT_HEADERDATA, this, "header callback");
    set(CURLOPT_WRITEFUNCTION, &Transfer::on_body, "body callback");
    set(CURLOPT_WRITEDATA, this, "body callback");
    set(CURLOPT_BUFFERSIZE, kReceiveBufferBytes, "receive buffer");
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L, "proxy headers");
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS), "HTTP version");
    set(CURLOPT_MAXAGE_CONN, kIdleConnectionSeconds, "idle connection limit");
    // No overall time limit (the default); connect limit only when the caller asks.
    if (spec.connect_timeout_ms)
        set(CURLOPT_CONNECTTIMEOUT_MS, *spec.connect_timeout_ms, "connect timeout");
    else
        set(CURLOPT_CONNECTTIMEOUT, kNoConnectLimitSeconds, "connect timeout");
    // Bodies pass through as the server sent them: no Accept-Encoding of curl's, no decoding.
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L, "content decoding");
    if (spec.max_redirections > 0) {
        set(CURLOPT_FOLLOWLOCATION, 1L, "redirects");
        set(CURLOPT_MAXREDIRS, spec.max_redirections, "redirect limit");
    }
    // Certificates are always checked against the system's public roots (Debian's
    // ca-certificates bundle, libcurl's default); proxies come from the environment only.
    if (auto proxy = http_proxy_from_environment(spec.url))
        set(CURLOPT_PROXY, proxy->c_str(), "bad proxy");

    const bool has_body = spec.body.has_value();
    if (has_body)
        m_request_body = *spec.body;
    if (spec.method == "GET" && !has_body) {
        set(CURLOPT_HTTPGET, 1L, "method");
    } else if (spec.method == "HEAD" && !has_body) {
        set(CURLOPT_NOBODY, 1L, "method");
    } else {
        if (spec.method == "POST") {
            set(CURLOPT_POST, 1L, "method"); // lets a 301/302/303 turn it into a GET
        } else {
            set(CURLOPT_CUSTOMREQUEST, spec.method.c_str(), "method");
        }
        if (has_body || spec.method == "POST" || spec.method == "PUT") {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_request_body.size()),
                "body size");
            set(CURLOPT_POSTFIELDS,
                m_request_body.empty() ? "" : reinterpret_cast<const char*>(m_request_body.data()),
                "body");
        }
    }

    curl_slist* list = nullptr;
    const auto append = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) {
            curl_slist_free_all(list);
            throw std::runtime_error("out of memory");
        }
        list = next;
    };
    for (const auto& [name, value] : spec.headers)
        append(value.empty() ? name + ";" : name + ": " + value); // "name;" sends an empty value
    append("Expect:");                                            // no 100-continue round trip
    if (!has_header(spec.headers, "content-type"))
        append("Content-Type:"); // none of curl's own
    m_header_list.reset(list);
    set(CURLOPT_HTTPHEADER, m_header_list.get(), "headers");

    jar.attach(e);
}

Transfer::Transfer(std::uint64_t rid, std::string url, DataUrlBody body)
    : m_rid(rid), m_status(200), m_head_done(true), m_final_url(std::move(url)),
      m_buffer(std::move(body.bytes)), m_finished(true) {
    m_headers.emplace_back("content-type", std::move(body.mime_type));
}

std::vector<std::uint8_t> Transfer::take(std::size_t max) {
    // The buffer itself is handed over and only the bytes beyond max are copied back: a
    // chunk is megabytes, the rest at most what curl delivered past the pause threshold.
    // Its spare capacity takes the reader's flag byte without reallocating.
    std::vector<std::uint8_t> out;
    out.swap(m_buffer);
    if (out.size() > max) {
        m_buffer.assign(out.begin() + static_cast<long>(max), out.end());
        out.resize(max);
    }
    if (m_paused && m_buffer.size() < kMaxBufferedBody / 2) {
        m_paused = false;
        // May deliver held data right away. Never inside a callback of this transfer: a
        // paused transfer has none running.
        check(curl_easy_pause(m_easy.get(), CURLPAUSE_CONT), "resuming the response");
    }
    return out;
}

void Transfer::finish(CURLcode code) {
    m_finished = true;
    if (code != CURLE_OK) {
        const std::string detail =
            m_error[0] ? std::string(m_error) : std::string(curl_easy_strerror(code));
        m_failure = trim(detail);
    }
    if (!m_head_done && !m_failure) {
        // A response without a header block of its own (cut short before its end).
        m_failure = "the server sent no complete response";
    }
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
    static_cast<Transfer*>(self)->header_line(std::string_view(data, size * count));
    return size * count;
}

void Transfer::header_line(std::string_view line) {
    if (m_head_done)
        return; // trailers
    if (line.substr(0, 5) == "HTTP/") {
        m_headers.clear();
        m_received = 0;
        m_has_location = false;
        m_sets_cookie = false;
        const auto space = line.find(' ');
        m_status = space == std::string_view::npos
                       ? 0
                       : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        return;
    }
    if (trim(line).empty()) {
        end_of_header_block();
        return;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !m_headers.empty()) {
        m_headers.back().second += " " + std::string(trim(line)); // folded continuation
        return;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    std::string name = to_lower(trim(line.substr(0, colon)));
    if (name == "location")
        m_has_location = true;
    if (name == "set-cookie")
        m_sets_cookie = true;
    m_headers.emplace_back(std::move(name), std::string(trim(line.substr(colon + 1))));
}

void Transfer::end_of_header_block() {
    // curl has taken this block's cookies into the jar by now.
    if (m_sets_cookie)
        m_jar->persist(m_easy.get());
    if (m_status >= 100 && m_status < 200 && m_status != 101)
        return; // interim answer
    const bool followed = m_max_redirections > 0 && m_status >= 300 && m_status < 400 &&
                          m_status != 304 && m_has_location;
    if (followed)
        return; // curl follows it (or fails on one too many)
    m_head_done = true;
    // Inside curl's header callback, where nothing may throw: no URL reads as empty.
    char* url = nullptr;
    if (curl_easy_getinfo(m_easy.get(), CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK)
        url = nullptr;
    m_final_url = url ? url : "";
    m_observer->head_ready(*this);
}

std::optional<std::uint64_t> Transfer::announced_length() const {
    curl_off_t length = -1;
    if (!m_easy ||
        curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

void Transfer::reserve_for_body(std::size_t arriving) {
    // Room for what the server announced is still to come, up to the pause threshold and
    // one delivery past it, and a byte for the reader's flag: the buffer then fills
    // without reallocating and copying megabytes.
    curl_off_t length = -1;
    if (m_easy &&
        curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        length = -1; // unknown: reserve nothing ahead
    if (length <= 0 || static_cast<std::uint64_t>(length) <= m_received)
        return;
    const std::uint64_t rest = static_cast<std::uint64_t>(length) - m_received;
    const std::uint64_t most =
        kMaxBufferedBody + std::max<std::size_t>(arriving, kReceiveBufferBytes);
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size() + rest, most) + 1);
    if (wanted > m_buffer.capacity())
        m_buffer.reserve(wanted);
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    if (t->m_buffer.size() >= kMaxBufferedBody) {
        t->m_paused = true;
        return CURL_WRITEFUNC_PAUSE; // curl keeps the data and hands it over again on resume
    }
    if (t->m_buffer.size() + n > t->m_buffer.capacity())
        t->reserve_for_body(n);
    t->m_buffer.insert(t->m_buffer.end(), data, data + n);
    t->m_received += n;
    t->m_observer->body_ready(*t);
    return n;
}

} // namespace orvane::net
