#pragma once
// The thread that performs every HTTP request: it owns the libcurl multi handle and
// every transfer, runs curl's perform → info-read → clean-up cycle, and answers each
// call through the Dispatcher on the main thread.
// Thread rule: public methods are called on the main thread; everything else runs on
// the worker thread.
#include "cookie_jar.h"
#include "core/dispatcher.h"
#include "core/service.h"
#include "http_transfer.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvane::net {

class HttpWorker final : public TransferObserver {
  public:
    // Starts the thread. Throws when curl cannot be set up. unsent_limit: how long an
    // opened request waits for its send before it is dropped.
    HttpWorker(CookieJar& jar, Dispatcher& dispatcher, std::chrono::milliseconds unsent_limit);
    ~HttpWorker() override;
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Registers a request and answers with its id at once. A bodiless GET or HEAD starts
    // on the network right away, so its head may be there when the send comes; any other
    // request waits for send().
    void open(RequestSpec spec, const Reply& reply);
    void open_local(std::string url, DataUrlBody body, const Reply& reply);

    // Answers {status, statusText, url, headers, rid, body} once the head and the whole
    // body (announced to fit one chunk) or its first bytes (announced larger, or not
    // announced) have arrived, or the transfer has ended: body is the first chunk as read_body
    // answers it, or, with the flag 1, the whole body, and then rid is null (nothing is
    // left to read). Else rid is the id of the rest of the body. A small answer thus
    // takes one bridge round trip; one that has come before the send is answered within
    // the call.
    void send(std::uint64_t rid, Reply reply);
    // Answers the next chunk as bytes (a binary value; bridge_answer.h has its wire form): its data
    // and a flag byte 0, or the byte 1 alone at the end; waits when nothing has arrived yet.
    void read_body(std::uint64_t body_rid, Reply reply);
    void cancel(std::uint64_t rid, Reply reply);
    void cancel_body(std::uint64_t body_rid, Reply reply);

  private:
    // Runs on the worker with the call's reply; a command that throws answers it with the
    // exception's text, so every call is answered.
    using Command = std::function<void(Reply& reply)>;
    struct Queued {
        Reply reply;
        Command command;
    };
    void post_command(Reply reply, Command command);
    void run();
    void run_commands();
    void step();
    void collect_finished();
    void fail_all(const std::string& reason);
    void answer(Reply& reply, Result<nlohmann::json> result);
    void head_ready(Transfer& transfer) override;
    void body_ready(Transfer& transfer) override;
    void serve_read(Transfer& transfer);
    // Answers the sends whose head has arrived, once body bytes or the end have too.
    void answer_heads();
    void answer_send(Transfer& transfer);
    // Leaves the answer of a request started at its open and ended before its send for
    // the send to take.
    void hand_over(Transfer& transfer);
    std::optional<Result<nlohmann::json>> take_ready(std::uint64_t rid);
    void drop(std::uint64_t rid, const std::string& reason);
    void start(Transfer& transfer);
    // Drops the requests opened longer than the unsent limit ago and never sent; answers
    // how long the poll may wait before the next one is due.
    int drop_unsent();
    Transfer* find(std::uint64_t rid);
    Transfer* find_body(std::uint64_t body_rid);

    CookieJar& m_jar;
    Dispatcher& m_dispatcher;
    CurlMulti m_multi;
    std::atomic<std::uint64_t> m_next_id{1};

    std::mutex m_commands_lock;
    std::deque<Queued> m_commands;
    bool m_stopping = false;

    // Worker thread only.
    std::map<std::uint64_t, std::unique_ptr<Transfer>> m_transfers;
    std::map<std::uint64_t, std::uint64_t> m_body_to_rid;
    // Requests whose head has arrived and whose send waits for the first body bytes.
    std::vector<std::uint64_t> m_waiting_heads;
    // Requests whose handle curl could not make, with the reason their send is told.
    std::map<std::uint64_t, std::string> m_unmade;
    // Every request in the order of opening, with the time its send is due by; a request
    // sent by then is passed over.
    const std::chrono::milliseconds m_unsent_limit;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> m_send_due;

    // Answers of requests started at their open that ended, whole or failed before their
    // head, before their send came. The send takes its answer here on the main thread and
    // answers at once: no trip to the worker and back, two thread wake-ups of tens of
    // microseconds each. Either thread, under the lock.
    std::mutex m_ready_lock;
    std::map<std::uint64_t, Result<nlohmann::json>> m_ready;

    std::thread m_thread; // last: starts after everything above exists
};

// The longest poll for the network: a command whose wake-up failed waits at most this.
inline constexpr int kPollLimitMs = 1000;

// The largest chunk one read answers: big enough to amortise the bridge's per-call cost.
inline constexpr std::size_t kMaxChunk = 4u << 20;

} // namespace orvane::net
