// The HTTP layer of the real service against clients that break the rules of framing: floods
// of headers, loose lengths, bodies without a length followed by a smuggled request, and
// pipelines. Each answer must be the one the rules give, and the connection end where it should.
#include "raw_http.h"
#include "service_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace orvane::service::testing {
namespace {

using namespace std::chrono_literals;

class HttpFramingTest : public SharedServiceTest<HttpFramingTest> {
  protected:
    static int port() { return s_service->port(); }
};

// Each line in extra_headers must bring its own CRLF; the last CRLF added here is the empty line
// that ends the head.
std::string get_request(const std::string& path, const std::string& extra_headers = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra_headers + "\r\n";
}

// The framing lines are pasted in as given and no length is worked out from the body, so a test
// can make the declared length and the bytes sent disagree.
std::string post_request(const std::string& path, const std::string& framing,
                         const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
           framing + "\r\n" + body;
}

TEST_F(HttpFramingTest, PipelinedRequestsAreAnsweredInOrder) {
    RawConnection connection(port());
    // One send carries all three requests, so the server must keep the bytes behind the first head
    // for the next turn. The unknown path in the middle shows that a 404 neither ends the
    // connection nor drops what follows.
    ASSERT_TRUE(connection.send(get_request("/api/quote/AAPL") + get_request("/api/nowhere") +
                                get_request("/api/quote/MSFT", "Connection: close\r\n")));
    const auto first = connection.read_response();
    const auto second = connection.read_response();
    const auto third = connection.read_response();
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->status, 200);
    EXPECT_NE(first->body.find("\"AAPL\""), std::string::npos);
    EXPECT_EQ(second->status, 404);
    EXPECT_EQ(second->body, R"({"error":"Not found"})");
    EXPECT_EQ(third->status, 200);
    EXPECT_NE(third->body.find("\"MSFT\""), std::string::npos);
    // The last asked to close: the answer says so and the connection ends.
    EXPECT_NE(third->head.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(connection.closed_by_peer());
}

TEST_F(HttpFramingTest, AChunkedBodyIs411AndWhatFollowsIsNeverServed) {
    RawConnection connection(port());
    // The body is a second request; a server that skips the body and reads on answers it.
    ASSERT_TRUE(connection.send(post_request("/api/auth/token", "Transfer-Encoding: chunked\r\n",
                                             get_request("/api/quote/AAPL"))));
    const auto answer = connection.read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 411);
    EXPECT_EQ(answer->body, R"({"error":"Request body must be sent with a Content-Length"})");
    // Without a length the server cannot tell where this body stops, so no later byte can be taken
    // as the start of a request, and the connection has to end.
    EXPECT_NE(answer->head.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(connection.closed_by_peer());
}

TEST_F(HttpFramingTest, OnlyAPlainDecimalContentLengthIsTaken) {
    const std::string body = R"({"email":"a@b.co"})";
    // The header texts below spell out this 18 by hand. Some of them, such as +18 and 0x12, would
    // give the right length to a lenient number parser, which would then go on to the missing
    // password and answer with another message.
    ASSERT_EQ(body.size(), 18u);
    for (const std::string framing :
         {"Content-Length: +18\r\n", "Content-Length: 18, 18\r\n",
          "Content-Length: 18\r\nContent-Length: 18\r\n", "Content-Length: 0x12\r\n",
          "Content-Length: -18\r\n", "Content-Length: 18 18\r\n", "Content-Length:\r\n"}) {
        RawConnection connection(port());
        ASSERT_TRUE(connection.send(post_request("/api/auth/token", framing, body)));
        const auto answer = connection.read_response();
        ASSERT_TRUE(answer) << framing;
        EXPECT_EQ(answer->status, 400) << framing;
        EXPECT_EQ(answer->body, R"({"error":"Bad request"})") << framing;
        EXPECT_TRUE(connection.closed_by_peer()) << framing;
    }
    // The plain form is read and judged on its content.
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(post_request("/api/auth/token", "Content-Length: 18\r\n", body)));
    const auto answer = connection.read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // Both kinds of refusal are a 400 here, so the message alone shows that the body was read and
    // parsed.
    EXPECT_EQ(answer->body, R"({"error":"password is required"})");
}

TEST_F(HttpFramingTest, ADeclaredLengthOverTheLimitIs413BeforeTheBodyIsSent) {
    RawConnection connection(port());
    // Only the head is sent: the answer must not wait for the 10 MiB it announces.
    ASSERT_TRUE(connection.send(post_request("/api/register", "Content-Length: 10485760\r\n", "")));
    // 10485760 bytes is 10 * 1024 * 1024, far over the 64 KiB named in the answer. A server that
    // waits for the body would get nothing more, and the read would run into its 3 seconds.
    const auto answer = connection.read_response(3s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_EQ(answer->body, R"({"error":"Request body is larger than 64 KiB"})");
}

TEST_F(HttpFramingTest, HeadsOverTheLimitsAre431AndClose) {
    // A field with a 10 byte value takes about 25 bytes on the wire, so 100 of them stay near 2.5
    // KB and only their number can be the reason for a refusal. The single long field tests size
    // in the same way, with the count far from its limit.
    const auto headers_of = [](int count, std::size_t value_size) {
        std::string headers;
        for (int i = 0; i < count; ++i)
            headers +=
                "X-Filler-" + std::to_string(i) + ": " + std::string(value_size, 'v') + "\r\n";
        return headers;
    };
    struct Case {
        const char* what;
        std::string headers;
        int status;
    };
    // Host is one field: 99 more make 100.
    const Case cases[] = {
        {"100 fields", headers_of(99, 10), 200},
        {"101 fields", headers_of(100, 10), 431},
        {"15 KiB head", headers_of(1, 15 * 1024), 200},
        {"17 KiB head", headers_of(1, 17 * 1024), 431},
    };
    // The request line, Host and the empty line take 49 bytes and the filler's name and line end
    // 14, so the 15 KiB case sends 15423 bytes and the 17 KiB case 17471, one on either side of 16
    // KiB.
    for (const auto& c : cases) {
        RawConnection connection(port());
        ASSERT_TRUE(connection.send(get_request("/api/quote/AAPL", c.headers))) << c.what;
        const auto answer = connection.read_response();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        if (c.status == 431) {
            EXPECT_EQ(answer->body, R"({"error":"Request headers are too large"})");
            EXPECT_TRUE(connection.closed_by_peer()) << c.what;
        }
    }
}

TEST_F(HttpFramingTest, HeaderFloodsLeaveNoMemoryBehind) {
    const long before = resident_kib(s_service->pid());
    ASSERT_GT(before, 0);
    // Eight clients at once, each sending 40 MiB of header lines.
    std::vector<std::thread> floods;
    // Sized before the threads start and not resized after, so each thread can write its own
    // element without a lock; the values are read after the joins.
    std::vector<int> statuses(8, 0);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        floods.emplace_back([&, i] {
            RawConnection connection(port());
            const std::string lines = [] {
                std::string block;
                for (int n = 0; n < 1000; ++n)
                    block += "X-Flood: " + std::string(60, 'f') + "\r\n";
                return block;
            }();
            // The empty line that would end the head is not sent, so all the lines that follow
            // belong to one head. A block is 1000 lines of 71 bytes, and 591 blocks would make up
            // the 40 MiB.
            connection.send("GET /api/quote/AAPL HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            for (std::size_t sent = 0; sent < 40u * 1024 * 1024; sent += lines.size()) {
                if (!connection.send(lines))
                    break; // the server stopped reading and closed: what the limit is for
            }
            // Closing with unread input can make TCP reset the connection and discard the 431 on
            // its way, so a missing answer counts as a refusal too. A 200 would fail the test.
            if (const auto answer = connection.read_response())
                statuses[i] = answer->status;
            else
                statuses[i] = -1;
        });
    }
    for (auto& flood : floods)
        flood.join();
    for (const int status : statuses)
        EXPECT_TRUE(status == 431 || status == -1) << status;
    const long after = resident_kib(s_service->pid());
    // Both figures are in KiB, so growth must stay under 16 MiB while the clients offer up to 320
    // MiB together; holding on to even one full flood would show.
    EXPECT_LT(after - before, 16 * 1024) << before << " KiB before, " << after << " KiB after";
    // And the service still answers.
    auto http = client();
    EXPECT_EQ(get_json(http, "/api/quote/AAPL").status, 200);
}

TEST_F(HttpFramingTest, HeadsThatPeersCouldReadTwoWaysAreRefusedAndClose) {
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"no Host", "GET /api/quote/AAPL HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET /api/quote/AAPL HTTP/1.1\r\nHost: a.example\r\nHost: b.example\r\n\r\n",
         400},
        {"folded line",
         "GET /api/quote/AAPL HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Note: one\r\n two\r\n\r\n", 400},
        {"folded with a tab",
         "GET /api/quote/AAPL HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Note: one\r\n\ttwo\r\n\r\n", 400},
        {"another expectation", get_request("/api/quote/AAPL", "Expect: 200-ok\r\n"), 417},
    };
    for (const auto& c : cases) {
        RawConnection connection(port());
        ASSERT_TRUE(connection.send(c.request)) << c.what;
        const auto answer = connection.read_response();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        EXPECT_FALSE(nlohmann::json::parse(answer->body, nullptr, false).value("error", "").empty())
            << c.what;
        EXPECT_TRUE(connection.closed_by_peer()) << c.what;
    }
    // HTTP/1.0 had no Host; a value with inner spaces is not a fold.
    for (const std::string& request : {std::string("GET /api/quote/AAPL HTTP/1.0\r\n\r\n"),
                                       get_request("/api/quote/AAPL", "X-Note: one two\r\n")}) {
        RawConnection connection(port());
        ASSERT_TRUE(connection.send(request));
        const auto answer = connection.read_response();
        ASSERT_TRUE(answer) << request;
        EXPECT_EQ(answer->status, 200) << request;
    }
}

TEST_F(HttpFramingTest, ExpectContinueGetsAnInterimAnswerBeforeTheBody) {
    RawConnection connection(port());
    const std::string body = R"({"email":"a@b.co"})";
    ASSERT_TRUE(connection.send(
        post_request("/api/auth/token", "Content-Length: 18\r\nExpect: 100-continue\r\n", "")));
    const auto interim = connection.read_response();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100);
    ASSERT_TRUE(connection.send(body));
    const auto answer = connection.read_response();
    ASSERT_TRUE(answer);
    // The same body in the plain length test is refused for its missing password, so 400 is the
    // final answer expected here as well.
    EXPECT_EQ(answer->status, 400);
}

} // namespace
} // namespace orvane::service::testing
