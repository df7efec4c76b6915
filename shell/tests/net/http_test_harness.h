#pragma once
// Drives the HTTP service as the bridge does: calls on the test's thread standing in
// for the main thread, answers drained from a hand-run dispatcher queue.
#include "core/base64.h"
#include "core/dispatcher.h"
#include "net/http_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace orvane::net::testing {

class QueueDispatcher final : public Dispatcher {
  public:
    void post(std::function<void()> task) override {
        std::lock_guard guard(m_lock);
        m_tasks.push_back(std::move(task));
        m_wake.notify_one();
    }
    // Runs queued tasks until done() holds; false after a generous limit (a hung call).
    template <typename Done> bool run_until(Done done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            std::unique_lock lock(m_lock);
            if (!m_wake.wait_until(lock, limit, [&] { return !m_tasks.empty(); })) return false;
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
        }
        return true;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
};

struct Fetched {
    int status = 0;
    std::string status_text;
    std::string url;
    nlohmann::json headers;
    std::string body;
    std::size_t chunks = 0;

    std::string header(const std::string& name) const {
        for (const auto& h : headers)
            if (h[0] == name) return h[1];
        return {};
    }
};

class HttpClient {
  public:
    HttpClient(Service& service, QueueDispatcher& dispatcher) : m_service(service), m_dispatcher(dispatcher) {}

    Result<nlohmann::json> call(std::string_view op, const nlohmann::json& args) {
        std::optional<Result<nlohmann::json>> answer;
        int answers = 0;
        m_service.call(op, args, [&](Result<nlohmann::json> r) {
            ++answers;
            answer.emplace(std::move(r));
        });
        EXPECT_TRUE(m_dispatcher.run_until([&] { return answer.has_value(); })) << op << " never answered";
        EXPECT_EQ(answers, 1);
        return answer ? std::move(*answer) : Result<nlohmann::json>(make_error("no answer"));
    }

    // Opens and sends; the answer of the send, or the first error.
    Result<nlohmann::json> open_and_send(nlohmann::json request) {
        if (!request.contains("method")) request["method"] = "GET";
        if (!request.contains("headers")) request["headers"] = nlohmann::json::array();
        auto rid = call("http.fetch", request);
        if (!rid) return rid.error();
        return call("http.fetch_send", {{"rid", rid.value()}});
    }

    // One chunk: the data bytes, or nullopt at the end flag.
    Result<std::optional<std::string>> read_chunk(std::uint64_t body_rid) {
        auto chunk = call("http.fetch_read_body", {{"rid", body_rid}});
        if (!chunk) return chunk.error();
        auto bytes = base64_decode(chunk.value().get<std::string>());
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
        if (!head) return head.error();
        Fetched out;
        out.status = head.value()["status"];
        out.status_text = head.value()["statusText"];
        out.url = head.value()["url"];
        out.headers = head.value()["headers"];
        const std::uint64_t body_rid = head.value()["rid"];
        while (true) {
            auto chunk = read_chunk(body_rid);
            if (!chunk) return chunk.error();
            if (!chunk.value()) return out;
            out.body += *chunk.value();
            ++out.chunks;
        }
    }

  private:
    Service& m_service;
    QueueDispatcher& m_dispatcher;
};

} // namespace orvane::net::testing
