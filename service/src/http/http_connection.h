#pragma once
// One client connection of HttpServer: reads requests one after another (pipelined ones
// too, in order), answers each, and closes on a limit, an error, "Connection: close" or a
// stop of the server.
// Thread rule: everything runs on the connection's strand.
#include "http/http_server.h"
#include "http/wire_request.h"

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace orvane::service {

class HttpServer::Connection : public std::enable_shared_from_this<HttpServer::Connection> {
  public:
    Connection(HttpServer& server, boost::asio::ip::tcp::socket socket, std::uint64_t id);
    ~Connection();

    boost::asio::awaitable<void> serve();
    // Called on the strand when the server stops: a connection waiting for a request closes.
    void close_if_waiting();

  private:
    // False when the connection is to end (the client left, a limit was hit, or it asked).
    boost::asio::awaitable<bool> serve_one_request(bool first);
    boost::asio::awaitable<bool> wait_for_request_bytes(bool first);
    boost::asio::awaitable<void> handle(httplib::Request& req, httplib::Response& res);
    boost::asio::awaitable<bool> write_answer(const httplib::Request& req, httplib::Response& res,
                                              bool close, bool http10);
    // Answers an error the HTTP layer gives by itself, then ends the connection.
    boost::asio::awaitable<void> refuse(int status, const std::string& method,
                                        const std::string& path);
    // Stops sending, reads and drops what the client still sends for a while, then closes.
    boost::asio::awaitable<void> linger_and_close();
    void log_answer(const std::string& method, const std::string& path, int status,
                    std::chrono::steady_clock::time_point start);

    HttpServer& m_server;
    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::uint64_t m_id;
    std::string m_remote_addr;
    int m_remote_port = 0;
    bool m_waiting = false;
};

} // namespace orvane::service
