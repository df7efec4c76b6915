#pragma once
// One client connection of HttpServer: reads requests one after another (pipelined ones
// too, in order), answers each, and closes on a limit, an error, "Connection: close" or a
// stop of the server.
// Thread rule: everything runs on the connection's strand.
#include "http/http_server.h"
#include "http/response.h"
#include "http/wire_request.h"

#include <boost/beast/http/parser.hpp>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace orvane::service {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

class HttpServer::Connection : public std::enable_shared_from_this<HttpServer::Connection> {
  public:
    Connection(HttpServer& server, boost::asio::ip::tcp::socket socket, std::uint64_t id,
               std::string peer_addr);
    ~Connection();

    boost::asio::awaitable<void> serve();
    // Called on the strand when the server stops: a connection waiting for a request closes.
    void close_if_waiting();
    // Called on the strand when the server needs this connection's slot for a new client:
    // it closes now if it is waiting for a request, else after the answer it is working on.
    void close_for_room();

  private:
    // False when the connection is to end (the client left, a limit was hit, or it asked).
    boost::asio::awaitable<bool> serve_one_request(bool first);
    boost::asio::awaitable<bool> wait_for_request_bytes(bool first);
    // Reads the head into the parser; also says whether the head held a folded line.
    boost::asio::awaitable<boost::beast::error_code> read_head(RequestParser& parser, bool& folded);
    boost::asio::awaitable<Response> handle(Request& req, const RouteOptions& options);
    boost::asio::awaitable<bool> write_answer(const Response& res, bool with_body, bool close,
                                              bool http10);
    boost::asio::awaitable<bool> write_file(const std::string& head, const FileBody& file);
    // Answers an error the HTTP layer gives by itself (its usual text unless one is given),
    // then ends the connection.
    boost::asio::awaitable<void> refuse(int status, const std::string& method,
                                        const std::string& path, const std::string& text);
    // Stops sending, reads and drops what the client still sends for a while, then closes.
    boost::asio::awaitable<void> linger_and_close();
    void log_answer(const std::string& method, const std::string& path, int status,
                    std::chrono::steady_clock::time_point start);

    HttpServer& m_server;
    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::uint64_t m_id;
    std::string m_peer_addr;
    bool m_waiting = false;
    bool m_closing_for_room = false;
};

} // namespace orvane::service
