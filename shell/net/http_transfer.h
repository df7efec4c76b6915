#pragma once
// One request: its libcurl easy handle, the response head as it arrives, and the body
// bytes not yet read by the interface.
// Thread rule: owned and used by the HTTP worker thread only.
#include "cookie_jar.h"
#include "core/http_data_url.h"
#include "core/http_request_rules.h"
#include "core/service.h"
#include "curl_handles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::net {

// A request that passed the allow-list and the header rules.
struct RequestSpec {
    std::string method;
    std::string url;    // serialised, normalised
    HeaderList headers; // final: the shell's additions included
    std::optional<std::vector<std::uint8_t>> body;
    long max_redirections = 10;
    std::optional<long> connect_timeout_ms;
};

class Transfer;

// What the worker learns from a transfer's callbacks.
class TransferObserver {
  public:
    virtual ~TransferObserver() = default;
    virtual void head_ready(Transfer& transfer) = 0;
    virtual void body_ready(Transfer& transfer) = 0;
};

class Transfer {
  public:
    // A network request; throws std::runtime_error when curl cannot make a handle.
    Transfer(std::uint64_t rid, const RequestSpec& spec, CookieJar& jar,
             TransferObserver& observer);
    // A local answer (a data: URL): status 200, the body in full, no network.
    Transfer(std::uint64_t rid, std::string url, DataUrlBody body);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    std::uint64_t rid() const { return m_rid; }
    bool is_local() const { return !m_easy; }
    CURL* easy() const { return m_easy.get(); }

    // Response head: complete once head_done().
    bool head_done() const { return m_head_done; }
    int status() const { return m_status; }
    const std::string& final_url() const { return m_final_url; }
    const HeaderList& headers() const { return m_headers; }

    // The body's length as the server announced it; empty when it did not (or for a
    // local answer, which is whole from the start).
    std::optional<std::uint64_t> announced_length() const;

    // Body bytes received and not yet taken.
    bool has_buffered() const { return !m_buffer.empty(); }
    // Takes up to max bytes; resumes a transfer paused on a full buffer.
    std::vector<std::uint8_t> take(std::size_t max);

    // Transfer ended: finished() with failure() set when it failed.
    bool finished() const { return m_finished; }
    const std::optional<std::string>& failure() const { return m_failure; }
    void finish(CURLcode code);

    // Set by the worker: the send call to answer and the read call waiting for data.
    Reply send_reply;
    Reply read_reply;
    std::uint64_t body_rid = 0;
    bool in_multi = false;
    bool sent = false; // its send has come

    std::size_t buffered() const { return m_buffer.size(); }

  private:
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
    void header_line(std::string_view line);
    void end_of_header_block();
    void reserve_for_body(std::size_t arriving);

    std::uint64_t m_rid;
    CookieJar* m_jar = nullptr;
    TransferObserver* m_observer = nullptr;
    CurlEasy m_easy;
    CurlSlist m_header_list;
    std::vector<std::uint8_t> m_request_body;
    long m_max_redirections = 10;
    char m_error[CURL_ERROR_SIZE] = {};

    // The response whose header lines are arriving; redirects and 1xx start a new one.
    int m_status = 0;
    bool m_has_location = false;
    bool m_sets_cookie = false;
    HeaderList m_headers;
    bool m_head_done = false;
    std::string m_final_url;

    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_received = 0; // body bytes of the final response so far
    bool m_paused = false;
    bool m_finished = false;
    std::optional<std::string> m_failure;
};

// Bytes buffered per response before the transfer pauses until the interface reads: one
// full chunk (http_worker.h's kMaxChunk). More would only delay the first read, which
// waits while curl reads on; the next chunk arrives while this one crosses the bridge.
inline constexpr std::size_t kMaxBufferedBody = 4u << 20;

} // namespace orvane::net
