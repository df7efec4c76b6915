#pragma once
// Drives the HTTP service as the bridge does: calls on the test's thread standing in
// for the main thread, answers drained from a hand-run dispatcher queue.
#include "../core/queue_dispatcher.h"
#include "core/base64.h"
#include "core/bridge_codec.h"
#include "core/dispatcher.h"
#include "net/http_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace orvane::net::testing {

// Runs the dispatcher's tasks until done() holds; false when answers stop coming (a hung call).
template <typename Done> bool run_until(orvane::testing::QueueDispatcher& dispatcher, Done done) {
    while (!done())
        if (!dispatcher.run_one(std::chrono::seconds(20)))
            return false;
    return true;
}

// The first chunk that a send answers with: its data, and whether it ended the body.
struct FirstChunk {
    std::string data;
    bool ended = false;
};

inline FirstChunk first_chunk(const nlohmann::json& head) {
    const auto body = head.find("body");
    EXPECT_TRUE(body != head.end() && body->is_binary()) << "a send answers its first chunk";
    if (body == head.end() || !body->is_binary() || body->get_binary().empty())
        return {};
    const auto& bytes = body->get_binary();
    EXPECT_LE(bytes.back(), 1);
    return {std::string(bytes.begin(), bytes.end() - 1), bytes.back() == 1};
}

struct Fetched {
    int status = 0;
    std::string status_text;
    std::string url;
    nlohmann::json headers;
    std::string body;
    std::size_t chunks = 0;

    std::string header(const std::string& name) const {
        for (const auto& h : headers)
            if (h[0] == name)
                return h[1];
        return {};
    }
};

class HttpClient {
  public:
    HttpClient(Service& service, orvane::testing::QueueDispatcher& dispatcher)
        : m_service(service), m_dispatcher(dispatcher) {}

    Result<nlohmann::json> call(std::string_view op, const nlohmann::json& args) {
        std::optional<Result<nlohmann::json>> answer;
        int answers = 0;
        m_service.call(op, args, [&](Result<nlohmann::json> r) {
            ++answers;
            answer.emplace(std::move(r));
        });
        EXPECT_TRUE(run_until(m_dispatcher, [&] { return answer.has_value(); }))
            << op << " never answered";
        EXPECT_EQ(answers, 1);
        return answer ? std::move(*answer) : Result<nlohmann::json>(make_error("no answer"));
    }

    // Opens and sends; the answer of the send, or the first error.
    Result<nlohmann::json> open_and_send(nlohmann::json request) {
        if (!request.contains("method"))
            request["method"] = "GET";
        if (!request.contains("headers"))
            request["headers"] = nlohmann::json::array();
        auto rid = call("http.fetch", request);
        if (!rid)
            return rid.error();
        return call("http.fetch_send", {{"rid", rid.value()}});
    }

    // One chunk: the data bytes, or nullopt at the end flag.
    Result<std::optional<std::string>> read_chunk(std::uint64_t body_rid) {
        auto chunk = call("http.fetch_read_body", {{"rid", body_rid}});
        if (!chunk)
            return chunk.error();
        // As the page sees it: the answer's wire text, a base64 string.
        const auto wire = nlohmann::json::parse(encode_bridge_value(chunk.value()));
        EXPECT_TRUE(wire.is_string()) << wire.dump();
        auto bytes = base64_decode(wire.is_string() ? wire.get<std::string>() : std::string());
        EXPECT_TRUE(bytes.ok());
        auto& b = bytes.value();
        EXPECT_FALSE(b.empty());
        if (b.back() == 1) {
            EXPECT_EQ(b.size(), 1u) << "the end flag comes alone";
            return std::optional<std::string>{};
        }
        EXPECT_EQ(b.back(), 0);
        return std::optional<std::string>(std::string(b.begin(), b.end() - 1));
    }

    Result<Fetched> fetch(nlohmann::json request) {
        auto head = open_and_send(std::move(request));
        if (!head)
            return head.error();
        Fetched out;
        out.status = head.value()["status"];
        out.status_text = head.value()["statusText"];
        out.url = head.value()["url"];
        out.headers = head.value()["headers"];
        const FirstChunk first = first_chunk(head.value());
        out.body = first.data;
        if (first.ended) {
            EXPECT_TRUE(head.value()["rid"].is_null()) << "an ended body has nothing to read";
            return out;
        }
        const std::uint64_t body_rid = head.value()["rid"];
        while (true) {
            auto chunk = read_chunk(body_rid);
            if (!chunk)
                return chunk.error();
            if (!chunk.value())
                return out;
            out.body += *chunk.value();
            ++out.chunks;
        }
    }

  private:
    Service& m_service;
    orvane::testing::QueueDispatcher& m_dispatcher;
};

} // namespace orvane::net::testing
