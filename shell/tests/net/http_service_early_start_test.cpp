// When a request goes on the network: a bodiless GET or HEAD at its open, anything else at
// its send; and what becomes of a started request that is cancelled or never sent.
#include "http_test_server.h"

#include <mutex>
#include <regex>

namespace orvane::net::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Polls at 10 ms intervals for about five seconds (500 × 10 ms), then tries one last time. It only
// sleeps between tries and does not run the dispatcher, so use it for things the server threads
// bring about. The condition runs on the test's thread, so whatever it reads must be locked or
// atomic.
template <typename Condition> bool eventually(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

class EarlyStartTest : public HttpServiceTest {
  protected:
    void SetUp() override {
        HttpServiceTest::SetUp();
        start_client({&m_server});
    }
    // m_stop goes first so that a provider still feeding /endless returns false at its next piece,
    // before the base class tears down.
    void TearDown() override {
        m_stop = true;
        HttpServiceTest::TearDown();
    }
    std::string url(const std::string& path) const { return m_server.origin() + path; }

    // Handlers count on the server's threads, hence the lock. A method not seen yet is inserted by
    // operator[] as 0.
    int seen(const std::string& method) {
        std::lock_guard guard(m_lock);
        return m_seen[method];
    }
    // Performs only the first half of a request. The result is the rid that a later send or cancel
    // has to name; null data means no body.
    Result<json> open(const std::string& method, const std::string& path,
                      const json& data = nullptr) {
        return client().call(
            "http.fetch",
            {{"method", method}, {"url", url(path)}, {"headers", json::array()}, {"data", data}});
    }

    std::mutex m_lock;
    std::map<std::string, int> m_seen;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_endless_asked{false};
    std::atomic<bool> m_endless_ended{false};
    // Declared after the counters and flags because members are destroyed in reverse order: the
    // server goes before the state its handlers touch.
    LoopbackServer m_server{[this](httplib::Server& s) {
        const auto count = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard guard(m_lock);
                ++m_seen[req.method];
            }
            res.set_content("seen", "text/plain");
        };
        // httplib serves HEAD through the GET routes, so this one also counts HEAD, under its own
        // method name.
        s.Get("/seen", count);
        s.Post("/seen", count);
        s.Delete("/seen", count);
        s.Options("/seen", count);
        // Sends 1 KiB pieces until the client goes away.
        s.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            m_endless_asked = true;
            res.set_chunked_content_provider(
                "application/octet-stream",
                [this](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(5ms);
                    const std::string piece(1024, 'x');
                    // Returning false ends the response. The write fails once the client has
                    // closed the connection, and the releaser below then sets m_endless_ended;
                    // that is how a test sees an abort from the server's side.
                    return !m_stop && sink.write(piece.data(), piece.size());
                },
                [this](bool) { m_endless_ended = true; });
        });
    }};
};

TEST_F(EarlyStartTest, BodilessGetAndHeadStartAtTheOpenOtherRequestsAtTheSend) {
    struct Case {
        std::string method;
        json data;
        bool starts_at_open;
    };
    const Case cases[] = {
        {"GET", nullptr, true},     {"HEAD", nullptr, true},     {"POST", nullptr, false},
        {"DELETE", nullptr, false}, {"OPTIONS", nullptr, false}, {"POST", "Ym9keQ==", false},
        {"GET", "Ym9keQ==", false}, // a GET with a body is no safe request
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + (c.data.is_null() ? "" : " with a body"));
        // Counts add up across cases, since GET and POST each occur twice: the second POST starts
        // from 1 and must end at 2.
        const int before = seen(c.method);
        auto rid = open(c.method, "/seen", c.data);
        ASSERT_TRUE(rid.ok()) << rid.error().message;
        if (c.starts_at_open) {
            EXPECT_TRUE(eventually([&] { return seen(c.method) == before + 1; }))
                << "the server never saw the request before its send";
        } else {
            // That nothing arrives cannot be polled for, so a fixed wait gives a wrongly early
            // request time to show up.
            std::this_thread::sleep_for(300ms);
            EXPECT_EQ(seen(c.method), before) << "sent before its send";
        }
        auto head = client().call("http.fetch_send", {{"rid", rid.value()}});
        ASSERT_TRUE(head.ok()) << head.error().message;
        EXPECT_EQ(head.value()["status"], 200);
        // A null rid means no body is left to read: it came whole with the head.
        EXPECT_TRUE(head.value()["rid"].is_null());
        EXPECT_EQ(first_chunk(head.value()).data, c.method == "HEAD" ? "" : "seen");
        EXPECT_EQ(seen(c.method), before + 1) << "sent once, not twice";
        // A rid is good for one send; the first one uses it up.
        EXPECT_FALSE(client().call("http.fetch_send", {{"rid", rid.value()}}).ok());
    }
}

TEST_F(EarlyStartTest, ASendWhoseAnswerHasComeIsAnsweredWithinTheCall) {
    auto rid = open("GET", "/seen");
    ASSERT_TRUE(rid.ok());
    ASSERT_TRUE(eventually([&] { return seen("GET") == 1; }));
    std::this_thread::sleep_for(500ms); // the answer reaches the shell meanwhile
    std::optional<Result<json>> head;
    // Calls the service directly, and nothing runs the dispatcher before the check below, so head
    // is filled only if the callback ran inside call() itself.
    m_service->call("http.fetch_send", {{"rid", rid.value()}},
                    [&](Result<json> r) { head.emplace(std::move(r)); });
    ASSERT_TRUE(head.has_value()) << "the send waited for the worker";
    ASSERT_TRUE(head->ok()) << head->error().message;
    EXPECT_EQ(first_chunk(head->value()).data, "seen");
    EXPECT_TRUE(first_chunk(head->value()).ended);
    EXPECT_FALSE(client().call("http.fetch_send", {{"rid", rid.value()}}).ok());
}

TEST_F(EarlyStartTest, ACancelBeforeTheSendAbortsTheTransferAndLeavesNothingToSend) {
    // Still running: the connection is closed under the server.
    auto running = open("GET", "/endless");
    ASSERT_TRUE(running.ok());
    // Waits for the handler so that the cancel meets a transfer in progress. /endless does not
    // touch the counters, which is why the GET count further down still starts from 0.
    ASSERT_TRUE(eventually([&] { return m_endless_asked.load(); }));
    ASSERT_TRUE(client().call("http.fetch_cancel", {{"rid", running.value()}}).ok());
    // m_stop is still false here, so the provider can end only because its write failed.
    EXPECT_TRUE(eventually([&] { return m_endless_ended.load(); }));
    auto send = client().call("http.fetch_send", {{"rid", running.value()}});
    ASSERT_FALSE(send.ok());
    EXPECT_EQ(send.error().message, "http.fetch_send: no unsent request " + running.value().dump());

    // Already answered by the server: the answer is thrown away, never handed on.
    auto done = open("GET", "/seen");
    ASSERT_TRUE(done.ok());
    ASSERT_TRUE(eventually([&] { return seen("GET") == 1; }));
    // The count rises before the answer is written, so allow the answer time to arrive before
    // cancelling.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(client().call("http.fetch_cancel", {{"rid", done.value()}}).ok());
    EXPECT_FALSE(client().call("http.fetch_send", {{"rid", done.value()}}).ok());
    EXPECT_FALSE(m_dispatcher.run_one(200ms)) << "something was answered that nobody asked";
}

TEST_F(EarlyStartTest, ARequestNeverSentIsDroppedAfterTheLimit) {
    // Replaces the client from SetUp with one that keeps unsent requests for only 300 ms.
    start_client({&m_server}, 300ms);
    auto started = open("GET", "/endless");
    auto waiting = open("POST", "/seen");
    ASSERT_TRUE(started.ok() && waiting.ok());
    ASSERT_TRUE(eventually([&] { return m_endless_asked.load(); }));
    // The started one lets its connection go on its own; nothing was asked of the shell.
    EXPECT_TRUE(eventually([&] { return m_endless_ended.load(); }));
    // The POST has no connection whose end could be watched. It was opened just after the GET, so
    // a short margin covers its limit too.
    std::this_thread::sleep_for(100ms);
    for (const auto& rid : {started.value(), waiting.value()}) {
        auto send = client().call("http.fetch_send", {{"rid", rid}});
        ASSERT_FALSE(send.ok());
        EXPECT_EQ(send.error().message, "http.fetch_send: no unsent request " + rid.dump());
    }
    // The POST was dropped without having reached the server.
    EXPECT_EQ(seen("POST"), 0);

    // One sent within the limit is unaffected by it, however long its answer then takes.
    auto sent = open("GET", "/endless");
    ASSERT_TRUE(sent.ok());
    auto head = client().call("http.fetch_send", {{"rid", sent.value()}});
    ASSERT_TRUE(head.ok()) << head.error().message;
    const std::uint64_t body = head.value()["rid"];
    // Longer than the 300 ms limit: if the limit still applied after the send, the read below
    // would fail.
    std::this_thread::sleep_for(500ms);
    auto chunk = client().read_chunk(body);
    ASSERT_TRUE(chunk.ok()) << chunk.error().message;
    EXPECT_TRUE(chunk.value().has_value());
    EXPECT_TRUE(client().call("http.fetch_cancel_body", {{"rid", body}}).ok());
}

TEST_F(EarlyStartTest, AFailureBeforeTheSendRejectsItWithTheUsualText) {
    // Held in an optional so that the server can be destroyed in the middle of the test. It is
    // still listed with the client, so the requests below fail at the connection and not at the
    // allow-list.
    std::optional<LoopbackServer> gone{[](httplib::Server&) {}};
    const std::string origin = gone->origin();
    start_client({&m_server, &*gone});
    gone.reset(); // nothing listens on its port now

    // Digits apart (curl names the milliseconds it tried), the same text as a request that
    // waited for its send.
    const auto shape = [](const std::string& text) {
        return std::regex_replace(text, std::regex("[0-9]+"), "#");
    };
    // A POST connects only at its send, which makes its error the reference text for the early
    // GET.
    auto posted = client().open_and_send({{"method", "POST"}, {"url", origin + "/x"}});
    ASSERT_FALSE(posted.ok());
    EXPECT_EQ(posted.error().message.rfind("HTTP request failed: ", 0), 0u)
        << posted.error().message;

    auto rid = client().call(
        "http.fetch", {{"method", "GET"}, {"url", origin + "/x"}, {"headers", json::array()}});
    // The open succeeds although the connection is refused; the failure is kept for the send to
    // report.
    ASSERT_TRUE(rid.ok());
    std::this_thread::sleep_for(200ms); // long enough for the refusal to have come
    auto send = client().call("http.fetch_send", {{"rid", rid.value()}});
    ASSERT_FALSE(send.ok());
    EXPECT_EQ(shape(send.error().message), shape(posted.error().message));
    // A send that reports a failure uses up the rid just as a successful one does.
    EXPECT_FALSE(client().call("http.fetch_send", {{"rid", rid.value()}}).ok());
}

} // namespace
} // namespace orvane::net::testing
