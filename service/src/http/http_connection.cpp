#include "http/http_connection.h"

#include "http/reply.h"
#include "http/request_log.h"
#include "http/server_policy.h"
#include "http/wire_response.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>

#include <array>
#include <strings.h>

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

bool expects_continue(const WireRequest& head) {
    const auto found = head.find(http::field::expect);
    return found != head.end() && strcasecmp(std::string(found->value()).c_str(),
                                             "100-continue") == 0;
}

// Handlers that may block the thread (password hashing, waiting for a durable commit) are
// the ones that change something; reads answer at once unless the server is told otherwise.
bool may_block(const std::string& method, bool reads_may_block) {
    return reads_may_block || (method != "GET" && method != "HEAD");
}

} // namespace

HttpServer::Connection::Connection(HttpServer& server, tcp::socket socket, std::uint64_t id)
    : m_server(server), m_stream(std::move(socket)), m_id(id) {
    beast::error_code error;
    const auto remote = m_stream.socket().remote_endpoint(error);
    if (!error) {
        m_remote_addr = remote.address().to_string();
        m_remote_port = remote.port();
    }
    m_stream.socket().set_option(tcp::no_delay(true), error);
}

HttpServer::Connection::~Connection() {
    m_server.forget_connection(m_id);
}

void HttpServer::Connection::close_if_waiting() {
    if (m_waiting)
        m_stream.cancel();
}

asio::awaitable<void> HttpServer::Connection::serve() {
    // The first request's head is timed from the accept, later ones from their first byte.
    m_stream.expires_after(m_server.m_limits.head_time);
    bool first = true;
    while (!m_server.m_stopping && co_await serve_one_request(first))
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
    if (!first)
        m_stream.expires_after(m_server.m_limits.idle_time);
    m_waiting = true;
    auto [error, got] = co_await m_stream.async_read_some(m_buffer.prepare(kReadChunkBytes), kTuple);
    m_waiting = false;
    if (error || m_server.m_stopping)
        co_return false;
    m_buffer.commit(got);
    if (!first)
        m_stream.expires_after(m_server.m_limits.head_time);
    co_return true;
}

asio::awaitable<bool> HttpServer::Connection::serve_one_request(bool first) {
    if (!co_await wait_for_request_bytes(first))
        co_return false;

    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(kMaxRequestHeadBytes));
    parser.body_limit(kMaxRequestBodyBytes);
    m_waiting = true; // a stop may close a connection whose head has not arrived
    auto [head_error, head_bytes] = co_await http::async_read_header(m_stream, m_buffer, parser, kTuple);
    m_waiting = false;
    if (head_error == http::error::header_limit) {
        co_await refuse(431, "", "");
        co_return false;
    }
    // The parser judges a declared length against the body limit as soon as it has the head.
    if (head_error == http::error::body_limit) {
        co_await refuse(413, std::string(parser.get().method_string()),
                        std::string(parser.get().target().substr(0, parser.get().target().find('?'))));
        co_return false;
    }
    if (head_error == http::error::end_of_stream || head_error == beast::error::timeout ||
        head_error == asio::error::operation_aborted || head_error == asio::error::eof ||
        head_error == asio::error::connection_reset)
        co_return false;
    if (head_error) {
        co_await refuse(400, "", "");
        co_return false;
    }

    const auto start = std::chrono::steady_clock::now();
    auto& head = parser.get();
    const std::string method(head.method_string());
    const std::string raw_path(head.target().substr(0, head.target().find('?')));
    if (const auto refusal = refusal_for_head(head)) {
        co_await refuse(*refusal, method, raw_path);
        co_return false;
    }
    if (!parser.is_done()) {
        if (expects_continue(head)) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            m_stream.expires_after(m_server.m_limits.write_time);
            auto [error, sent] = co_await asio::async_write(m_stream, asio::buffer(kContinue), kTuple);
            if (error)
                co_return false;
        }
        m_stream.expires_after(m_server.m_limits.body_time);
        auto [body_error, body_bytes] = co_await http::async_read(m_stream, m_buffer, parser, kTuple);
        if (body_error == http::error::body_limit) {
            co_await refuse(413, method, raw_path);
            co_return false;
        }
        if (body_error)
            co_return false;
    }
    m_stream.expires_never();

    const bool keep_alive = parser.get().keep_alive();
    const bool http10 = parser.get().version() == 10;
    auto req = to_handler_request(parser.release(), m_remote_addr, m_remote_port);
    httplib::Response res;
    co_await handle(req, res);
    const bool close = !keep_alive || m_server.m_stopping;
    const bool sent = co_await write_answer(req, res, close, http10);
    log_answer(req.method, req.path, res.status, start);
    if (sent && close)
        co_await linger_and_close();
    co_return sent && !close;
}

asio::awaitable<void> HttpServer::Connection::handle(httplib::Request& req,
                                                     httplib::Response& res) {
    const auto& router = m_server.m_router;
    if (!may_block(req.method, m_server.m_limits.reads_may_block)) {
        answer_request(router, req, res);
        co_return;
    }
    co_await asio::co_spawn(
        m_server.m_blocking,
        [&]() -> asio::awaitable<void> {
            answer_request(router, req, res);
            co_return;
        },
        asio::use_awaitable);
}

asio::awaitable<bool> HttpServer::Connection::write_answer(const httplib::Request& req,
                                                           httplib::Response& res, bool close,
                                                           bool http10) {
    const std::string head = response_head(res, close, http10);
    const bool with_body = req.method != "HEAD";
    m_stream.expires_after(m_server.m_limits.write_time);
    if (!res.content_provider_ || !with_body) {
        const std::array<asio::const_buffer, 2> buffers{
            asio::buffer(head), with_body ? asio::buffer(res.body) : asio::const_buffer()};
        auto [error, sent] = co_await asio::async_write(m_stream, buffers, kTuple);
        co_return !error;
    }

    // A provided body is fetched and sent piece by piece; the first piece goes with the head.
    const std::size_t total = res.content_length_;
    std::string piece;
    httplib::DataSink sink;
    sink.write = [&piece](const char* data, std::size_t size) {
        piece.append(data, size);
        return true;
    };
    sink.is_writable = [] { return true; };
    sink.done = [] {};
    std::size_t offset = 0;
    bool head_sent = false;
    while (offset < total || !head_sent) {
        piece.clear();
        if (offset < total) {
            const auto wanted = std::min(total - offset, kBodyChunkBytes);
            if (!res.content_provider_(offset, wanted, sink) || piece.empty())
                co_return false; // the body cannot be completed: the client sees a cut answer
            if (piece.size() > wanted)
                piece.resize(wanted);
        }
        m_stream.expires_after(m_server.m_limits.write_time);
        const std::array<asio::const_buffer, 2> buffers{
            head_sent ? asio::const_buffer() : asio::buffer(head), asio::buffer(piece)};
        auto [error, sent] = co_await asio::async_write(m_stream, buffers, kTuple);
        if (error)
            co_return false;
        head_sent = true;
        offset += piece.size();
    }
    res.content_provider_success_ = true;
    co_return true;
}

asio::awaitable<void> HttpServer::Connection::refuse(int status, const std::string& method,
                                                     const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    httplib::Response res;
    reply_error(res, status, text_for_status(status));
    httplib::Request req;
    req.method = method;
    if (co_await write_answer(req, res, /*close=*/true, /*http10=*/false)) {
        if (!method.empty())
            log_answer(method, httplib::detail::decode_url(path, false), status, start);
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
