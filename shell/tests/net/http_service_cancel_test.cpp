// Cancelling requests and bodies, and bodies that the server cuts short.
#include "http_test_server.h"

namespace orvane::net::testing {
namespace {

using nlohmann::json;

// Runs a client against a loopback server whose handlers stall, stream without end or stop short,
// so that a test can act while a transfer is still under way. The handlers run on the server's
// threads and share two atomic flags with the test: m_stop tells them to finish, and
// m_stream_ended reports back that the endless stream is over.
class CancelTest : public HttpServiceTest {
  protected:
    void SetUp() override {
        HttpServiceTest::SetUp();
        start_client({&m_server});
    }
    void TearDown() override {
        // Set before the base class tears down, because /stall loops until it sees this flag and
        // would otherwise keep its server thread busy.
        m_stop = true;
        HttpServiceTest::TearDown();
    }
    std::string url(const std::string& path) const { return m_server.origin() + path; }

    // Both flags are declared before m_server, so they are constructed before it and destroyed
    // after it; its handlers use them through this.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_stream_ended{false};
    LoopbackServer m_server{[this](httplib::Server& s) {
        // Sends 1 KiB pieces until the client goes away.
        s.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream",
                [this](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    const std::string piece(1024, 'x');
                    // A failed write is how the handler learns that the client has gone. Returning
                    // false ends the stream, and the release callback below then sets
                    // m_stream_ended.
                    if (m_stop || !sink.write(piece.data(), piece.size()))
                        return false;
                    return true;
                },
                [this](bool) { m_stream_ended = true; });
        });
        // Sends "first", then nothing until the test ends.
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
                    // The offset is 0 on the first call only; after "first" it is 5, and the
                    // provider waits in the loop.
                    if (offset == 0)
                        return sink.write("first", 5);
                    while (!m_stop)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return false;
                });
        });
        // Promises 1000 bytes, sends 10, closes.
        s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            // The declared length lets the client tell a cut from an end: the connection closes
            // 990 bytes short.
            res.set_content_provider(1000, "text/plain",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write("0123456789", 10);
                                         return false;
                                     });
        });
        s.Get("/late", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the answer back for up to two seconds (200 times 10 ms), or until the test
            // stops, so a cancel can arrive first.
            for (int i = 0; i < 200 && !m_stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
    }};
};

TEST_F(CancelTest, CancellingTheBodyMidwayStopsTheTransfer) {
    auto head = client().open_and_send({{"url", url("/endless")}});
    ASSERT_TRUE(head.ok()) << head.error().message;
    const std::uint64_t body = head.value()["rid"];
    EXPECT_FALSE(first_chunk(head.value()).ended);
    // A second read after the first chunk shows that the transfer is really running before it is
    // cancelled.
    auto next = client().read_chunk(body);
    ASSERT_TRUE(next.ok() && next.value() && !next.value()->empty());

    ASSERT_TRUE(client().call("http.fetch_cancel_body", {{"rid", body}}).ok());
    // Cancelling gives up the body's rid, so a later read is an error and not an end of body.
    EXPECT_FALSE(client().read_chunk(body).ok());
    // The server notices the connection is gone.
    for (int i = 0; i < 200 && !m_stream_ended; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The flag is set on a server thread after its next write fails, hence the wait of up to two
    // seconds above.
    EXPECT_TRUE(m_stream_ended);
}

TEST_F(CancelTest, CancellingTheBodyAnswersAWaitingRead) {
    auto head = client().open_and_send({{"url", url("/stall")}});
    ASSERT_TRUE(head.ok()) << head.error().message;
    const std::uint64_t body = head.value()["rid"];
    const FirstChunk first = first_chunk(head.value());
    ASSERT_TRUE(first.data == "first" && !first.ended);

    std::optional<Result<json>> waiting;
    // The first chunk has been taken and the server sends no more, so this read has nothing to
    // return and stays open until the cancel answers it.
    m_service->call("http.fetch_read_body", {{"rid", body}},
                    [&](Result<json> r) { waiting.emplace(std::move(r)); });
    ASSERT_TRUE(client().call("http.fetch_cancel_body", {{"rid", body}}).ok());
    // The callback writes to a local variable, so the test waits for it here; the assertion also
    // keeps the lines below from reading an empty optional.
    ASSERT_TRUE(run_until(m_dispatcher, [&] { return waiting.has_value(); }));
    ASSERT_FALSE(waiting->ok());
    EXPECT_EQ(waiting->error().message, "Response body cancelled");
}

TEST_F(CancelTest, AStreamingBodyDoesNotHoldBackTheHead) {
    // The body stalls after its first bytes: the send answers with those, not the whole.
    auto head = client().open_and_send({{"url", url("/stall")}});
    ASSERT_TRUE(head.ok()) << head.error().message;
    const FirstChunk first = first_chunk(head.value());
    EXPECT_EQ(first.data, "first");
    EXPECT_FALSE(first.ended);
    // The server would go on stalling, so the test ends the transfer itself.
    EXPECT_TRUE(client().call("http.fetch_cancel_body", {{"rid", head.value()["rid"]}}).ok());
}

TEST_F(CancelTest, CancellingARequestAnswersItsSend) {
    auto rid = client().call("http.fetch", {{"method", "GET"}, {"url", url("/late")}});
    ASSERT_TRUE(rid.ok());
    std::optional<Result<json>> sent;
    // The send is started without waiting for its answer, since /late is still holding back and
    // the cancel has to meet it in flight.
    m_service->call("http.fetch_send", {{"rid", rid.value()}},
                    [&](Result<json> r) { sent.emplace(std::move(r)); });
    ASSERT_TRUE(client().call("http.fetch_cancel", {{"rid", rid.value()}}).ok());
    ASSERT_TRUE(run_until(m_dispatcher, [&] { return sent.has_value(); }));
    ASSERT_FALSE(sent->ok());
    EXPECT_EQ(sent->error().message, "Request cancelled");
    // The rid is spent once cancelled: a second send fails instead of starting the request again.
    EXPECT_FALSE(client().call("http.fetch_send", {{"rid", rid.value()}}).ok());
}

TEST_F(CancelTest, ServerClosingMidBodyFailsTheRead) {
    auto head = client().open_and_send({{"url", url("/truncated")}});
    ASSERT_TRUE(head.ok()) << head.error().message;
    EXPECT_EQ(head.value()["status"], 200);
    const std::uint64_t body = head.value()["rid"];
    const FirstChunk first = first_chunk(head.value());
    ASSERT_FALSE(first.ended) << "a cut body must not end as complete";
    std::string got = first.data;
    // How the ten bytes are split into chunks is not fixed, so the loop reads until an error
    // comes. An empty optional would mean a normal end of body, which fails the test.
    while (true) {
        auto chunk = client().read_chunk(body);
        if (!chunk) {
            EXPECT_NE(chunk.error().message.find("body"), std::string::npos)
                << chunk.error().message;
            break;
        }
        ASSERT_TRUE(chunk.value().has_value()) << "a cut body must not end as complete";
        got += *chunk.value();
    }
    // An upper bound and not an exact count, as bytes that arrived just before the cut need not
    // all be delivered.
    EXPECT_LE(got.size(), 10u);
    // The body is gone after the failure.
    EXPECT_FALSE(client().read_chunk(body).ok());
}

} // namespace
} // namespace orvane::net::testing
