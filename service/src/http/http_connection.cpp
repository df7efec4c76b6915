#include "http/http_connection.h"

#include "http/percent_decoding.h"
#include "http/reply.h"
#include "http/request_log.h"
#include "http/server_policy.h"
#include "http/wire_response.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>

#include <unistd.h>

#include <array>
#include <optional>
#include <string>

namespace orvane::service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kReadChunkBytes = 4096;
// A streamed body (a download) is sent in pieces of this size.
constexpr std::size_t kBodyChunkBytes = 64 * 1024;
// The text argument of refuse() that keeps the status's usual text.
const std::string kUsualText;

// refusal_for_head() has let through no other expectation.
bool expects_continue(const WireRequest& head) {
    return head.find(http::field::expect) != head.end();
}

// Handlers that may block the thread (waiting for a durable commit) are the ones that change
// something; reads answer at once unless they may wait for an upstream host.
bool is_read(const std::string& method) {
    return method == "GET" || method == "HEAD";
}

// One gate for the whole upstream pool: every request counts against the same bound.
const std::string kWholeUpstreamPool;

} // namespace

HttpServer::Connection::Connection(HttpServer& server, tcp::socket socket, std::uint64_t id,
                                   std::string peer_addr)
    : m_server(server), m_stream(std::move(socket)), m_id(id), m_peer_addr(std::move(peer_addr)) {
    beast::error_code error;
    m_stream.socket().set_option(tcp::no_delay(true), error);
}

HttpServer::Connection::~Connection() {
    m_server.forget_connection(m_id);
}

void HttpServer::Connection::close_if_waiting() {
    if (m_waiting)
        m_stream.cancel();
}

void HttpServer::Connection::close_for_room() {
    m_closing_for_room = true;
    close_if_waiting();
}

asio::awaitable<void> HttpServer::Connection::serve() {
    // The first request's head is timed from the accept, later ones from their first byte.
    m_stream.expires_after(m_server.m_limits.head_time);
    bool first = true;
    while (!m_server.m_stopping && !m_closing_for_room && co_await serve_one_request(first))
        first = false;
    beast::error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    m_stream.close();
}

asio::awaitable<bool> HttpServer::Connection::wait_for_request_bytes(bool first) {
    if (m_buffer.size() > 0) {
        if (!first)
            m_stream.expires_after(m_server.m_limits.head_time);
        co_return true;
    }
    // A kept-alive connection waiting for its next request is idle: when every slot is taken,
    // the one idle longest makes room for a new client.
    if (!first) {
        m_stream.expires_after(m_server.m_limits.idle_time);
        m_server.m_connections.set_idle(m_id, true);
    }
    m_waiting = true;
    auto [error, got] =
        co_await m_stream.async_read_some(m_buffer.prepare(kReadChunkBytes), kTuple);
    m_waiting = false;
    if (!first)
        m_server.m_connections.set_idle(m_id, false);
    if (error || m_server.m_stopping || m_closing_for_room)
        co_return false;
    m_buffer.commit(got);
    if (!first)
        m_stream.expires_after(m_server.m_limits.head_time);
    co_return true;
}

asio::awaitable<bool> HttpServer::Connection::serve_one_request(bool first) {
    if (!co_await wait_for_request_bytes(first))
        co_return false;

    RequestParser parser;
    parser.header_limit(static_cast<std::uint32_t>(kMaxRequestHeadBytes));
    // The largest any route takes; the route's own limit is applied once the head is read.
    const auto& router = m_server.m_router;
    parser.body_limit(router.max_body_bytes());
    bool folded = false;
    m_waiting = true; // a stop may close a connection whose head has not arrived
    const auto head_error = co_await read_head(parser, folded);
    m_waiting = false;
    if (head_error == http::error::header_limit) {
        co_await refuse(431, "", "", kUsualText);
        co_return false;
    }
    // The parser judges a declared length against the body limit as soon as it has the head.
    // (Temporaries are kept out of co_await expressions: GCC 12 can destroy them twice.)
    if (head_error == http::error::body_limit) {
        const std::string method(parser.get().method_string());
        const std::string path(parser.get().target().substr(0, parser.get().target().find('?')));
        const auto limit = router.options_for(method, percent_decode(path, false)).max_body_bytes;
        const auto text = text_for_body_limit(limit);
        co_await refuse(413, method, path, text);
        co_return false;
    }
    if (head_error == http::error::end_of_stream || head_error == beast::error::timeout ||
        head_error == asio::error::operation_aborted || head_error == asio::error::eof ||
        head_error == asio::error::connection_reset)
        co_return false;
    if (head_error) {
        co_await refuse(400, "", "", kUsualText);
        co_return false;
    }

    const auto start = std::chrono::steady_clock::now();
    auto& head = parser.get();
    const std::string method(head.method_string());
    const std::string raw_path(head.target().substr(0, head.target().find('?')));
    // A folded line is read one way by Beast and maybe another by a proxy in front.
    const auto options = router.options_for(method, percent_decode(raw_path, false));
    if (const auto refusal =
            folded ? std::optional(400) : refusal_for_head(head, options.max_body_bytes)) {
        const auto text = *refusal == 413 ? text_for_body_limit(options.max_body_bytes) : "";
        co_await refuse(*refusal, method, raw_path, text);
        co_return false;
    }
    parser.body_limit(options.max_body_bytes);
    if (!parser.is_done()) {
        if (expects_continue(head)) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            m_stream.expires_after(m_server.m_limits.write_time);
            auto [error, sent] =
                co_await asio::async_write(m_stream, asio::buffer(kContinue), kTuple);
            if (error)
                co_return false;
        }
        m_stream.expires_after(m_server.m_limits.body_time);
        auto [body_error, body_bytes] =
            co_await http::async_read(m_stream, m_buffer, parser, kTuple);
        if (body_error == http::error::body_limit) {
            const auto text = text_for_body_limit(options.max_body_bytes);
            co_await refuse(413, method, raw_path, text);
            co_return false;
        }
        if (body_error)
            co_return false;
    }
    m_stream.expires_never();

    const bool keep_alive = parser.get().keep_alive();
    const bool http10 = parser.get().version() == 10;
    auto req = to_request(parser.release(), m_peer_addr);
    req.remote_addr = m_server.m_client_addresses.client_address(m_peer_addr, req.headers);
    const auto res = co_await handle(req, options);
    const bool close = !keep_alive || m_server.m_stopping || m_closing_for_room;
    const bool sent = co_await write_answer(res, req.method != "HEAD", close, http10);
    log_answer(req.method, req.path, res.status, start);
    if (sent && close)
        co_await linger_and_close();
    co_return sent && !close;
}

asio::awaitable<beast::error_code> HttpServer::Connection::read_head(RequestParser& parser,
                                                                     bool& folded) {
    // Beast's parser takes a head only once it is whole, so each put() that consumes bytes
    // consumes the whole head: those bytes are the raw head, seen before Beast joins its lines.
    for (;;) {
        if (m_buffer.size() > 0) {
            beast::error_code error;
            const auto used = parser.put(m_buffer.data(), error);
            if (used > 0) {
                const auto* bytes = static_cast<const char*>(m_buffer.data().data());
                folded = folded || has_folded_line(std::string_view(bytes, used));
            }
            m_buffer.consume(used);
            if (!error && parser.is_header_done())
                co_return error;
            if (error && error != http::error::need_more)
                co_return error;
            if (!error && used > 0)
                continue;
        }
        auto [error, got] =
            co_await m_stream.async_read_some(m_buffer.prepare(kReadChunkBytes), kTuple);
        if (error)
            co_return error;
        m_buffer.commit(got);
    }
}

asio::awaitable<Response> HttpServer::Connection::handle(Request& req,
                                                         const RouteOptions& options) {
    const auto& router = m_server.m_router;
    const auto& guard = m_server.m_guard;
    // With a deadline, every wait of the handler for another host ends by it.
    const auto answer_on = [&](auto& pool, std::optional<SteadyTime> deadline = std::nullopt) {
        return asio::co_spawn(
            pool,
            [&, deadline]() -> asio::awaitable<Response> {
                co_return deadline ? answer_by(router, guard, req, *deadline)
                                   : answer_request(router, guard, req);
            },
            asio::use_awaitable);
    };
    if (options.hashes_passwords) {
        // Placed in the hashing queue only while the client is under its share of it.
        const auto pass = m_server.m_hashing_gate.enter(req.remote_addr);
        if (!pass)
            co_return reply_error(429, kTooManyHashingRequestsText);
        co_return co_await answer_on(m_server.m_hashing);
    }
    if (!is_read(req.method))
        co_return co_await answer_on(m_server.m_blocking);
    if (!m_server.m_limits.reads_may_block)
        co_return answer_request(router, guard, req);
    // An answer at hand (a cached quote) is given here, whatever the upstream is doing.
    if (auto at_hand = answer_without_waiting(router, guard, req))
        co_return std::move(*at_hand);
    // With no room left on the upstream pool, the read fails fast as though the upstream had
    // not answered: a recent enough answer is still served, else the route's 502.
    const auto pass = m_server.m_upstream_gate.enter(kWholeUpstreamPool);
    if (!pass)
        co_return answer_out_of_reach(router, guard, req);
    // The deadline counts from here, so that time spent in the queue is part of it.
    const auto deadline = std::chrono::steady_clock::now() + m_server.m_limits.upstream_deadline;
    co_return co_await answer_on(m_server.m_upstream, deadline);
}

asio::awaitable<bool> HttpServer::Connection::write_answer(const Response& res, bool with_body,
                                                           bool close, bool http10) {
    const std::string head = response_head(res, close, http10);
    m_stream.expires_after(m_server.m_limits.write_time);
    if (const auto* file = res.file(); file && with_body)
        co_return co_await write_file(head, *file);
    const auto body = with_body ? res.body_text() : std::string_view();
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(head),
                                                    asio::buffer(body.data(), body.size())};
    auto [error, sent] = co_await asio::async_write(m_stream, buffers, kTuple);
    co_return !error;
}

asio::awaitable<bool> HttpServer::Connection::write_file(const std::string& head,
                                                         const FileBody& file) {
    // The file is read and sent piece by piece; the first piece goes with the head.
    std::string piece(kBodyChunkBytes, '\0');
    std::uint64_t offset = 0;
    bool head_sent = false;
    while (offset < file.size || !head_sent) {
        std::size_t got = 0;
        if (offset < file.size) {
            const auto wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(file.size - offset, piece.size()));
            const auto read =
                ::pread(file.file.get(), piece.data(), wanted, static_cast<off_t>(offset));
            if (read <= 0)
                co_return false; // the file shrank or failed: the client sees a cut answer
            got = static_cast<std::size_t>(read);
        }
        m_stream.expires_after(m_server.m_limits.write_time);
        const std::array<asio::const_buffer, 2> buffers{
            head_sent ? asio::const_buffer() : asio::buffer(head), asio::buffer(piece.data(), got)};
        auto [error, sent] = co_await asio::async_write(m_stream, buffers, kTuple);
        if (error)
            co_return false;
        head_sent = true;
        offset += got;
    }
    co_return true;
}

asio::awaitable<void> HttpServer::Connection::refuse(int status, const std::string& method,
                                                     const std::string& path,
                                                     const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    const auto res = reply_error(status, text.empty() ? text_for_status(status) : text);
    if (co_await write_answer(res, method != "HEAD", /*close=*/true, /*http10=*/false)) {
        if (!method.empty())
            log_answer(method, percent_decode(path, false), status, start);
        co_await linger_and_close();
    }
}

asio::awaitable<void> HttpServer::Connection::linger_and_close() {
    beast::error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    m_stream.expires_after(m_server.m_limits.linger_time);
    std::array<char, kReadChunkBytes> dropped;
    for (;;) {
        auto [error, got] = co_await m_stream.async_read_some(asio::buffer(dropped), kTuple);
        if (error)
            break;
    }
    m_stream.close();
}

void HttpServer::Connection::log_answer(const std::string& method, const std::string& path,
                                        int status, std::chrono::steady_clock::time_point start) {
    m_server.m_log.append(
        format_request_line(method, path, status, std::chrono::steady_clock::now() - start));
}

} // namespace orvane::service
