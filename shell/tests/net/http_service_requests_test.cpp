// Real requests through the HTTP service against a server on loopback.
#include "http_test_server.h"

#include <nlohmann/json.hpp>

namespace orvane::net::testing {
namespace {

using nlohmann::json;

// Request bodies travel as base64 in "data". The length comes from the view, so zero bytes inside
// the text are kept.
std::string b64(std::string_view s) {
    return base64_encode(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Answers with what it received: method, headers (lower-case names) and body.
void echo(const httplib::Request& req, httplib::Response& res) {
    // Keyed by lower-case name so that tests need not care how a header was spelled. If a name
    // arrives twice, the later value replaces the earlier one.
    json headers = json::object();
    for (const auto& [name, value] : req.headers) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // httplib adds these four itself to describe the connection; the client did not send them.
        if (lower != "remote_addr" && lower != "remote_port" && lower != "local_addr" &&
            lower != "local_port")
            headers[lower] = value;
    }
    // dump() throws on text that is not valid UTF-8, so send only UTF-8 bodies to this handler.
    res.set_content(json{{"method", req.method}, {"headers", headers}, {"body", req.body}}.dump(),
                    "application/json");
}

// Runs two servers but gives the client only m_server. m_outside is therefore off the allow-list
// and can be reached only through a redirect.
class RequestsTest : public HttpServiceTest {
  protected:
    void SetUp() override {
        HttpServiceTest::SetUp();
        start_client({&m_server});
    }

    std::string url(const std::string& path) const { return m_server.origin() + path; }

    // Uses EXPECT because gtest's ASSERT macros work only in functions returning void. A failed
    // request is recorded and gives a null json.
    json echo_of(json request) {
        auto r = client().fetch(std::move(request));
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
        return r.ok() ? json::parse(r.value().body) : json();
    }

    // The order of these members matters: m_outside uses this counter and m_server's /away handler
    // uses m_outside, so each is destroyed before what it depends on.
    std::atomic<int> m_outside_hits{0};
    LoopbackServer m_outside{[this](httplib::Server& s) {
        s.Get("/landing", [this](const httplib::Request& req, httplib::Response& res) {
            ++m_outside_hits;
            echo(req, res);
        });
    }};
    LoopbackServer m_server{[this](httplib::Server& s) {
        s.Get("/echo", echo);
        s.Get("/gzipped", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            // The explicit length keeps the zero byte in the middle, where a plain C string would
            // stop; the eighth byte is the literal's closing zero. Eight bytes are too few for a
            // complete gzip stream, so a client that tried to unpack them could not return them
            // unchanged.
            res.set_content(std::string("\x1f\x8b\x08\x00raw", 8), "application/json");
        });
        s.Get("/seen-encoding", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.has_header("Accept-Encoding")
                                ? req.get_header_value("Accept-Encoding")
                                : "absent",
                            "text/plain");
        });
        s.Post("/echo", echo);
        s.Put("/echo", echo);
        s.Delete("/echo", echo);
        s.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // /redirect/n takes exactly n redirects to reach /echo: 3 leads to 2, then 1, then
            // /echo.
            const int n = std::stoi(req.matches[1]);
            res.set_redirect(n > 1 ? "/redirect/" + std::to_string(n - 1) : "/echo", 302);
        });
        s.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(m_outside.origin() + "/landing", 307);
        });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // Only 299 gets a body; the other statuses are answered without one.
            if (res.status == 299)
                res.set_content("odd", "text/plain");
        });
        s.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t n = std::stoul(req.matches[1]);
            // Shared ownership, because httplib calls the provider after this handler has
            // returned.
            auto all = std::make_shared<std::string>(pattern_bytes(n));
            // Chunked, in pieces of up to 64 KiB.
            res.set_chunked_content_provider(
                "application/octet-stream", [all](std::size_t sent, httplib::DataSink& sink) {
                    // sent counts the bytes already written. At the end, done() closes the chunked
                    // body; for n = 0 that happens on the first call.
                    if (sent == all->size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(all->data() + sent,
                                      std::min<std::size_t>(65536, all->size() - sent));
                });
        });
        // The length announced, the body written after the head in pieces of up to 64 KiB.
        s.Get(R"(/announced/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t n = std::stoul(req.matches[1]);
            auto all = std::make_shared<std::string>(pattern_bytes(n));
            // Giving the length makes httplib send Content-Length and stop asking once n bytes are
            // written, so no done() is needed. 300000 bytes go out in five pieces: four of 65536
            // and one of 37856.
            res.set_content_provider(
                n, "application/octet-stream",
                [all](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    return sink.write(all->data() + offset,
                                      std::min<std::size_t>({65536, length, all->size() - offset}));
                });
        });
        s.Get(R"(/slow/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // Long enough for the requests of the concurrency test to overlap.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            res.set_content(req.matches[1], "text/plain");
        });
    }};
};

// Sends a mix of headers the caller may set and headers it may not, then reads from the echo which
// ones reached the server.
TEST_F(RequestsTest, JsonRoundTripCarriesTheShellsHeaders) {
    auto r = client().fetch({{"method", "POST"},
                             {"url", url("/echo")},
                             {"headers", json::array({{"content-type", "application/json"},
                                                      {"authorization", "Bearer abc"},
                                                      {"cookie", "stolen=1"},
                                                      {"origin", "https://evil.test"},
                                                      {"accept-encoding", "gzip"},
                                                      {"sec-fetch-mode", "cors"}})},
                             {"data", b64(R"({"symbol":"NVDA","n":1})")}});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().status, 200);
    EXPECT_EQ(r.value().status_text, "OK");
    EXPECT_EQ(r.value().url, url("/echo"));
    EXPECT_EQ(r.value().header("content-type"), "application/json");
    const json seen = json::parse(r.value().body);
    EXPECT_EQ(seen["method"], "POST");
    EXPECT_EQ(seen["body"], R"({"symbol":"NVDA","n":1})");
    const json& h = seen["headers"];
    EXPECT_EQ(h["content-type"], "application/json");
    EXPECT_EQ(h["authorization"], "Bearer abc");
    // The origin given by the caller was replaced, not merely dropped.
    EXPECT_EQ(h["origin"], "orvane://app");
    EXPECT_EQ(h["accept"], "*/*");
    // The length of the decoded JSON; its base64 form would be 32 characters.
    EXPECT_EQ(h["content-length"], "23");
    // Checks only the prefix, since the version after it depends on the libcurl in use.
    EXPECT_EQ(std::string(h["user-agent"]).rfind("libcurl/", 0), 0u);
    // The caller gave the first three and they must be gone. It did not give "expect", which
    // libcurl can add to a POST by itself.
    for (const char* absent : {"cookie", "accept-encoding", "sec-fetch-mode", "expect"})
        EXPECT_FALSE(h.contains(absent)) << absent;
}

TEST_F(RequestsTest, BodilessRequests) {
    struct Case {
        const char* method;
        const char* content_length; // nullptr: no header at all
    };
    // POST and PUT must announce an empty body with a length of 0, while DELETE and GET must not
    // mention a length at all.
    for (const Case c :
         {Case{"POST", "0"}, Case{"PUT", "0"}, Case{"DELETE", nullptr}, Case{"GET", nullptr}}) {
        const json seen = echo_of({{"method", c.method}, {"url", url("/echo")}, {"data", nullptr}});
        EXPECT_EQ(seen["method"], c.method);
        EXPECT_EQ(seen["body"], "");
        if (c.content_length)
            EXPECT_EQ(seen["headers"].value("content-length", "absent"), c.content_length)
                << c.method;
        else
            EXPECT_FALSE(seen["headers"].contains("content-length")) << c.method;
        // libcurl gives a POST a form content type by default; none may appear when the caller set
        // none.
        EXPECT_FALSE(seen["headers"].contains("content-type")) << c.method;
    }
}

TEST_F(RequestsTest, RangeRequestAsksForIdentity) {
    // The server answers the range of "identity": its first two bytes.
    auto r = client().fetch(
        {{"url", url("/seen-encoding")}, {"headers", json::array({{"range", "bytes=0-1"}})}});
    ASSERT_TRUE(r.ok()) << r.error().message;
    // The handler knows nothing of ranges: httplib cuts the two bytes out of its answer. Bytes 0-1
    // are inclusive, so "id" shows that the header's value was "identity".
    EXPECT_EQ(r.value().status, 206);
    EXPECT_EQ(r.value().body, "id");
    // Without a range, no Accept-Encoding is sent at all.
    auto plain = client().fetch({{"url", url("/seen-encoding")}});
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.value().body, "absent");
}

// The body must come through without being unpacked, and content-encoding must stay so that the
// reader knows what it holds.
TEST_F(RequestsTest, BodiesPassAsTheServerSentThem) {
    auto r = client().fetch({{"url", url("/gzipped")}});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().header("content-encoding"), "gzip");
    EXPECT_EQ(r.value().body, std::string("\x1f\x8b\x08\x00raw", 8));
}

TEST_F(RequestsTest, TenRedirectsAreFollowedTheEleventhFails) {
    auto ten = client().fetch({{"url", url("/redirect/10")}});
    ASSERT_TRUE(ten.ok()) << ten.error().message;
    EXPECT_EQ(ten.value().status, 200);
    // The URL reported is the one that finally answered, not the one asked for.
    EXPECT_EQ(ten.value().url, url("/echo"));

    // One redirect too many gives an error, not the last 302 as an answer.
    auto eleven = client().open_and_send({{"url", url("/redirect/11")}});
    ASSERT_FALSE(eleven.ok());
    EXPECT_NE(eleven.error().message.find("redirect"), std::string::npos) << eleven.error().message;
}

// The allow-list applies to the URL the caller names. A redirect issued by an admitted server may
// lead elsewhere.
TEST_F(RequestsTest, RedirectsLeaveTheAllowListButDirectRequestsCannot) {
    auto direct = client().open_and_send({{"url", m_outside.origin() + "/landing"}});
    ASSERT_FALSE(direct.ok());
    EXPECT_NE(direct.error().message.find(m_outside.origin() + "/landing"), std::string::npos);
    // The refusal came before anything was sent: the other server saw no request.
    EXPECT_EQ(m_outside_hits, 0);

    auto via = client().fetch({{"url", url("/away")}});
    ASSERT_TRUE(via.ok()) << via.error().message;
    EXPECT_EQ(via.value().url, m_outside.origin() + "/landing");
    EXPECT_EQ(m_outside_hits, 1);
}

// These are refused by http.fetch itself, so there is no rid to send. Each error must contain the
// text in named, so that the caller can tell what was wrong.
TEST_F(RequestsTest, RefusedUrlsFailAtOpenWithText) {
    struct Case {
        std::string url;
        std::string named;
    };
    // The last two use the right port and still fail, because another name for the loopback host
    // is not the host that was admitted.
    const Case cases[] = {
        {"ftp://127.0.0.1/x", "ftp"},
        {"file:///etc/passwd", "file"},
        {"/api/relative", "/api/relative"},
        {"http://localhost:" + std::to_string(m_server.port()) + "/echo", "localhost"},
        {"http://[::1]:" + std::to_string(m_server.port()) + "/echo", "[::1]"}};
    for (const auto& c : cases) {
        auto r = client().call("http.fetch",
                               {{"method", "GET"}, {"url", c.url}, {"headers", json::array()}});
        ASSERT_FALSE(r.ok()) << c.url;
        EXPECT_NE(r.error().message.find(c.named), std::string::npos) << r.error().message;
    }
}

TEST_F(RequestsTest, MalformedCallsFailWithText) {
    // In order: no URL, a space in the method, line breaks in a header name and in a value (which
    // would let a caller add headers of its own), headers as an object instead of a list of pairs,
    // and data that is not base64. When adding cases, keep json::array around header pairs:
    // nlohmann turns a plain brace list of pairs into an object, which would be refused for that
    // reason instead.
    const json cases[] = {
        {{"method", "GET"}},
        {{"method", "GET /x"}, {"url", url("/echo")}},
        {{"url", url("/echo")}, {"headers", json::array({{"x\r\ny", "1"}})}},
        {{"url", url("/echo")}, {"headers", json::array({{"x", "1\r\nHost: evil"}})}},
        {{"url", url("/echo")}, {"headers", json::object({{"x", "1"}})}},
        {{"url", url("/echo")}, {"data", "not base64!"}},
    };
    for (const auto& args : cases)
        EXPECT_FALSE(client().call("http.fetch", args).ok()) << args.dump();
    // This test opened no request, so there is none under this number.
    EXPECT_FALSE(client().call("http.fetch_send", {{"rid", 999999}}).ok());
    // A rid must be a number; the same digits as a string are refused.
    EXPECT_FALSE(client().call("http.fetch_read_body", {{"rid", "1"}}).ok());
}

TEST_F(RequestsTest, DataUrlsAreAnsweredWithoutNetwork) {
    auto r = client().fetch({{"url", "data:application/json;base64,eyJhIjoxfQ=="}});
    ASSERT_TRUE(r.ok()) << r.error().message;
    // No server is involved, so the service supplies the status itself.
    EXPECT_EQ(r.value().status, 200);
    EXPECT_EQ(r.value().header("content-type"), "application/json");
    EXPECT_EQ(r.value().body, R"({"a":1})");
}

TEST_F(RequestsTest, BodiesOfZeroOneAndManyMebibytes) {
    // 5 MiB is more than the 4 MiB a single chunk may hold, so the largest body has to be put
    // together from several.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{5u << 20}}) {
        auto r = client().fetch({{"url", url("/bytes/" + std::to_string(n))}});
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(r.value().body.size(), n);
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
        EXPECT_TRUE(r.value().body == pattern_bytes(n)) << "body of " << n << " bytes differs";
    }
}

TEST_F(RequestsTest, BodyLargerThanTheBufferSurvivesASlowReader) {
    const std::size_t n = 20u << 20; // more than the buffer: the transfer pauses and resumes
    auto head = client().open_and_send({{"url", url("/bytes/" + std::to_string(n))}});
    ASSERT_TRUE(head.ok()) << head.error().message;
    // Nothing is read for half a second, which leaves the transfer time to fill the buffer.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The send already handed over the start of the body; leaving it out would shift everything
    // after it.
    std::string body = first_chunk(head.value()).data;
    while (true) {
        auto chunk = client().read_chunk(head.value()["rid"]);
        ASSERT_TRUE(chunk.ok()) << chunk.error().message;
        // An empty optional marks the end of the body, as distinct from an error.
        if (!chunk.value())
            break;
        EXPECT_LE(chunk.value()->size(), 4u << 20);
        body += *chunk.value();
    }
    const std::string expected = pattern_bytes(n);
    // Must come before the mismatch below, which walks expected for as long as body lasts and
    // would run past its end if body were longer.
    ASSERT_EQ(body.size(), n);
    EXPECT_TRUE(body == expected)
        << "first difference at "
        << std::mismatch(body.begin(), body.end(), expected.begin()).first - body.begin();
}

TEST_F(RequestsTest, AnswersWithoutBodyAndPhrases) {
    struct Case {
        int status;
        const char* text;
        const char* body;
    };
    // 204 and 304 carry no body by definition. 299 has no standard phrase, so its status text must
    // be empty while its body still arrives.
    for (const Case c : {Case{204, "No Content", ""}, Case{304, "Not Modified", ""},
                         Case{404, "Not Found", ""}, Case{299, "", "odd"}}) {
        auto r = client().fetch({{"url", url("/status/" + std::to_string(c.status))}});
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(r.value().status, c.status);
        EXPECT_EQ(r.value().status_text, c.text);
        EXPECT_EQ(r.value().body, c.body);
    }
}

TEST_F(RequestsTest, TheSendAnswersTheFirstChunkAndASmallBodyWhole) {
    struct Case {
        std::string target;
        std::string whole; // the body, when the send is to answer all of it
    };
    // A body announced to fit one chunk comes whole with the head, even written apart
    // from it; a longer or unannounced one (chunked here) comes chunk by chunk.
    for (const Case& c :
         {Case{url("/announced/1000"), pattern_bytes(1000)},
          Case{url("/announced/300000"), pattern_bytes(300000)}, Case{url("/status/204"), ""},
          Case{"data:,hi", "hi"}, Case{url("/bytes/" + std::to_string(9u << 20)), ""}}) {
        SCOPED_TRACE(c.target);
        auto head = client().open_and_send({{"url", c.target}});
        ASSERT_TRUE(head.ok()) << head.error().message;
        const FirstChunk first = first_chunk(head.value());
        // 9u << 20 is 9437184, so only the last target contains "/bytes/9". Its whole is left
        // empty and is not compared.
        const bool large = c.target.find("/bytes/9") != std::string::npos;
        if (!large) {
            EXPECT_TRUE(first.ended) << "one round trip for a small answer";
            EXPECT_TRUE(first.data == c.whole);
            EXPECT_TRUE(head.value()["rid"].is_null());
            continue;
        }
        // A large body: at most one chunk comes along, the rest is read as usual.
        ASSERT_FALSE(first.ended);
        // With at most 4 MiB per chunk, the 9 MiB body takes at least three, counting this one.
        EXPECT_LE(first.data.size(), 4u << 20);
        std::string body = first.data;
        while (true) {
            auto chunk = client().read_chunk(head.value()["rid"]);
            ASSERT_TRUE(chunk.ok()) << chunk.error().message;
            if (!chunk.value())
                break;
            body += *chunk.value();
        }
        EXPECT_TRUE(body == pattern_bytes(9u << 20));
    }
}

// Keeps 24 requests open at once and checks that no answer ends up with another's call. Handled
// one after another, the 200 ms delays alone would add up to 4.8 seconds.
TEST_F(RequestsTest, ConcurrentRequestsAnswerEachItsOwnCall) {
    constexpr int kCount = 24;
    // Sized in advance so that each callback can fill its own slot in whatever order the answers
    // come.
    std::vector<std::optional<Result<json>>> heads(kCount);
    for (int i = 0; i < kCount; ++i) {
        auto rid = client().call("http.fetch",
                                 {{"method", "GET"}, {"url", url("/slow/" + std::to_string(i))}});
        ASSERT_TRUE(rid.ok());
        // Goes straight to the service so that the loop can move on without waiting for each
        // answer. i is captured by value, since it changes with every round.
        m_service->call("http.fetch_send", {{"rid", rid.value()}},
                        [&heads, i](Result<json> r) { heads[i].emplace(std::move(r)); });
    }
    // The callbacks are delivered through the dispatcher, so it has to run until every slot is
    // filled.
    ASSERT_TRUE(run_until(m_dispatcher, [&] {
        return std::all_of(heads.begin(), heads.end(), [](const auto& h) { return h.has_value(); });
    }));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(heads[i]->ok()) << heads[i]->error().message;
        // Each small body came whole with its own head.
        const FirstChunk first = first_chunk(heads[i]->value());
        EXPECT_TRUE(first.ended);
        // Each URL asked for its own number, so a swapped answer would show here.
        EXPECT_EQ(first.data, std::to_string(i));
    }
}

} // namespace
} // namespace orvane::net::testing
