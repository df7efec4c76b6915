#include "http_worker.h"

#include "core/status_text.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>

namespace orvane::net {
namespace {

nlohmann::json headers_json(const HeaderList& headers) {
    auto out = nlohmann::json::array();
    for (const auto& [name, value] : headers)
        out.push_back({name, value});
    return out;
}

nlohmann::json head_json(const Transfer& transfer) {
    return {{"status", transfer.status()},
            {"statusText", std::string(status_text(transfer.status()))},
            {"url", transfer.final_url()},
            {"headers", headers_json(transfer.headers())}};
}

// The chunk as bytes; the bridge writes them as base64 (see bridge_codec.h), so the
// encoding happens once, at the last step, with no text copy in between.
nlohmann::json chunk_with_flag(std::vector<std::uint8_t> bytes, std::uint8_t flag) {
    bytes.push_back(flag);
    return nlohmann::json::binary(std::move(bytes));
}

// A request that cannot change anything on the server, should the page cancel it before
// its send: such a request needs not wait for the send to start.
bool starts_at_open(const RequestSpec& spec) {
    return !spec.body && (spec.method == "GET" || spec.method == "HEAD");
}

std::string failed_before_head(const Transfer& transfer) {
    return "HTTP request failed: " + *transfer.failure();
}

Error no_unsent_request(std::uint64_t rid) {
    return make_error("http.fetch_send: no unsent request " + std::to_string(rid));
}

// The body has come whole and fits one chunk: the send's answer is all there is.
bool ends_whole(const Transfer& transfer) {
    return transfer.finished() && !transfer.failure() && transfer.buffered() <= kMaxChunk;
}

// The send's answer to a body that ends whole: nothing is left to read.
nlohmann::json whole_answer(Transfer& transfer) {
    auto head = head_json(transfer);
    head["rid"] = nullptr;
    head["body"] = chunk_with_flag(transfer.take(kMaxChunk), 1);
    return head;
}

} // namespace

HttpWorker::HttpWorker(CookieJar& jar, Dispatcher& dispatcher,
                       std::chrono::milliseconds unsent_limit)
    : m_jar(jar), m_dispatcher(dispatcher), m_multi(curl_multi_init()),
      m_unsent_limit(unsent_limit) {
    if (!m_multi)
        throw std::runtime_error("cannot create the curl multi handle");
    m_thread = std::thread([this] { run(); });
}

HttpWorker::~HttpWorker() {
    {
        std::lock_guard guard(m_commands_lock);
        m_stopping = true;
    }
    // A failed wake-up only makes the join wait for the poll's time-out.
    (void)curl_multi_wakeup(m_multi.get());
    m_thread.join();
    // Nothing is left to tell at shut-down: a handle that cannot be removed goes with its
    // transfer, whose clean-up takes it out of the multi handle.
    for (auto& [rid, transfer] : m_transfers)
        if (transfer->in_multi)
            (void)curl_multi_remove_handle(m_multi.get(), transfer->easy());
    m_transfers.clear();
}

void HttpWorker::post_command(Reply reply, Command command) {
    {
        std::lock_guard guard(m_commands_lock);
        m_commands.push_back({std::move(reply), std::move(command)});
    }
    // The command is queued either way: should the wake-up fail, the worker takes it when
    // its poll times out (after kPollLimitMs at most).
    (void)curl_multi_wakeup(m_multi.get());
}

void HttpWorker::answer(Reply& reply, Result<nlohmann::json> result) {
    if (!reply)
        return;
    m_dispatcher.post([reply = std::move(reply), result = std::move(result)]() mutable {
        reply(std::move(result));
    });
    reply = nullptr;
}

void HttpWorker::run() {
    while (true) {
        {
            std::lock_guard guard(m_commands_lock);
            if (m_stopping)
                return;
        }
        run_commands();
        try {
            step();
        } catch (const std::exception& e) {
            // The multi handle itself failed: no request can be trusted to go on.
            fail_all(std::string("HTTP request failed: ") + e.what());
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // no busy loop
        }
    }
}

void HttpWorker::run_commands() {
    std::deque<Queued> commands;
    {
        std::lock_guard guard(m_commands_lock);
        commands.swap(m_commands);
    }
    for (auto& [reply, command] : commands) {
        try {
            command(reply);
        } catch (const std::exception& e) {
            answer(reply, make_error(std::string("HTTP client: ") + e.what()));
        }
    }
}

void HttpWorker::step() {
    int running = 0;
    check(curl_multi_perform(m_multi.get(), &running), "running the requests");
    collect_finished();
    answer_heads();
    check(curl_multi_poll(m_multi.get(), nullptr, 0, drop_unsent(), nullptr),
          "waiting for the network");
}

void HttpWorker::fail_all(const std::string& reason) {
    for (auto& [rid, transfer] : m_transfers) {
        answer(transfer->send_reply, make_error(reason));
        answer(transfer->read_reply, make_error(reason));
        // Already failing; a handle that cannot be removed goes with its transfer.
        if (transfer->in_multi)
            (void)curl_multi_remove_handle(m_multi.get(), transfer->easy());
    }
    m_transfers.clear();
    m_body_to_rid.clear();
    m_waiting_heads.clear();
}

void HttpWorker::collect_finished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_multi.get(), &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        Transfer* transfer = nullptr;
        check(curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE,
                                reinterpret_cast<char**>(&transfer)),
              "finding a finished request");
        const CURLcode code = msg->data.result;
        // msg is invalid from here
        check(curl_multi_remove_handle(m_multi.get(), msg->easy_handle),
              "removing a finished request");
        transfer->in_multi = false;
        transfer->finish(code);
        if (!transfer->sent) {
            hand_over(*transfer);
            continue;
        }
        if (!transfer->head_done()) {
            answer(transfer->send_reply, make_error(failed_before_head(*transfer)));
            m_transfers.erase(transfer->rid());
            continue;
        }
        serve_read(*transfer);
    }
}

void HttpWorker::head_ready(Transfer& transfer) {
    // Answered at the end of this pass of curl's, with whatever body it has read by then.
    if (transfer.send_reply)
        m_waiting_heads.push_back(transfer.rid());
}

void HttpWorker::answer_send(Transfer& transfer) {
    // Taken first: take() may resume the transfer, whose callbacks must not see this send.
    Reply reply = std::exchange(transfer.send_reply, nullptr);
    if (ends_whole(transfer)) {
        answer(reply, whole_answer(transfer));
        m_transfers.erase(transfer.rid());
        return;
    }
    auto head = head_json(transfer);
    auto bytes = transfer.take(kMaxChunk);
    // A failure after the head is told by the next read, as for any later chunk.
    transfer.body_rid = m_next_id++;
    m_body_to_rid[transfer.body_rid] = transfer.rid();
    head["rid"] = transfer.body_rid;
    head["body"] = chunk_with_flag(std::move(bytes), 0);
    answer(reply, std::move(head));
}

void HttpWorker::hand_over(Transfer& transfer) {
    std::optional<Result<nlohmann::json>> ready;
    if (!transfer.head_done())
        ready.emplace(make_error(failed_before_head(transfer)));
    else if (ends_whole(transfer))
        ready.emplace(whole_answer(transfer));
    else
        return; // a body cut short or larger than a chunk: the send finds it here
    {
        std::lock_guard guard(m_ready_lock);
        m_ready.emplace(transfer.rid(), std::move(*ready));
    }
    m_transfers.erase(transfer.rid());
}

std::optional<Result<nlohmann::json>> HttpWorker::take_ready(std::uint64_t rid) {
    std::lock_guard guard(m_ready_lock);
    auto node = m_ready.extract(rid);
    if (!node)
        return std::nullopt;
    return std::move(node.mapped());
}

void HttpWorker::answer_heads() {
    for (const auto rid : std::exchange(m_waiting_heads, {})) {
        Transfer* transfer = find(rid);
        if (!transfer || !transfer->send_reply)
            continue;
        // A body announced to fit one chunk is waited for whole, so that it comes with the
        // head even when the server writes the two apart; any other answers with its first
        // bytes.
        const auto length = transfer->announced_length();
        const bool fits = length && *length <= kMaxChunk;
        if (transfer->finished() || (transfer->has_buffered() && !fits))
            answer_send(*transfer);
        else
            m_waiting_heads.push_back(rid);
    }
}

void HttpWorker::body_ready(Transfer& transfer) {
    if (transfer.read_reply)
        serve_read(transfer);
}

void HttpWorker::serve_read(Transfer& transfer) {
    if (!transfer.read_reply)
        return;
    if (transfer.has_buffered()) {
        // Taken first: take() may resume the transfer, whose callbacks must not see this read.
        Reply reply = std::exchange(transfer.read_reply, nullptr);
        answer(reply, chunk_with_flag(transfer.take(kMaxChunk), 0));
        return;
    }
    if (!transfer.finished())
        return; // the next bytes or the end will answer it
    Reply reply = std::exchange(transfer.read_reply, nullptr);
    if (transfer.failure())
        answer(reply, make_error("reading the response body failed: " + *transfer.failure()));
    else
        answer(reply, chunk_with_flag({}, 1));
    m_body_to_rid.erase(transfer.body_rid);
    m_transfers.erase(transfer.rid());
}

Transfer* HttpWorker::find(std::uint64_t rid) {
    const auto it = m_transfers.find(rid);
    return it == m_transfers.end() ? nullptr : it->second.get();
}

Transfer* HttpWorker::find_body(std::uint64_t body_rid) {
    const auto it = m_body_to_rid.find(body_rid);
    return it == m_body_to_rid.end() ? nullptr : find(it->second);
}

void HttpWorker::drop(std::uint64_t rid, const std::string& reason) {
    Transfer* transfer = find(rid);
    if (!transfer)
        return;
    if (transfer->in_multi)
        check(curl_multi_remove_handle(m_multi.get(), transfer->easy()), "removing a request");
    answer(transfer->send_reply, make_error(reason));
    answer(transfer->read_reply, make_error(reason));
    if (transfer->body_rid)
        m_body_to_rid.erase(transfer->body_rid);
    m_transfers.erase(rid);
}

// Hands the transfer to curl; one that curl refuses is dropped, and its send is told why.
void HttpWorker::start(Transfer& transfer) {
    const std::uint64_t rid = transfer.rid();
    if (const CURLMcode code = curl_multi_add_handle(m_multi.get(), transfer.easy());
        code != CURLM_OK) {
        const std::string reason =
            std::string("HTTP request cannot be started: ") + curl_multi_strerror(code);
        if (!transfer.sent)
            m_unmade[rid] = reason;
        drop(rid, reason);
        return;
    }
    transfer.in_multi = true;
}

int HttpWorker::drop_unsent() {
    const auto now = std::chrono::steady_clock::now();
    while (!m_send_due.empty() && m_send_due.front().first <= now) {
        const std::uint64_t rid = m_send_due.front().second;
        m_send_due.pop_front();
        m_unmade.erase(rid);
        (void)take_ready(rid);
        if (const Transfer* transfer = find(rid); transfer && !transfer->sent)
            drop(rid, "never sent");
    }
    if (m_send_due.empty())
        return kPollLimitMs;
    // Rounded up: a wake-up just before the time would find nothing due and poll again.
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(m_send_due.front().first - now).count();
    return static_cast<int>(std::min<long long>(wait, kPollLimitMs));
}

// The id is answered at once, without a trip through the worker: the transfer is made by
// a command queued before any later call can name it, and a handle curl cannot make is
// told by the send.
void HttpWorker::open(RequestSpec spec, const Reply& reply) {
    const std::uint64_t rid = m_next_id++;
    // Answered before the worker is woken: the answer is on its way to the page meanwhile.
    reply(nlohmann::json(rid));
    post_command(nullptr, [this, rid, spec = std::move(spec)](Reply&) {
        m_send_due.emplace_back(std::chrono::steady_clock::now() + m_unsent_limit, rid);
        try {
            auto made = std::make_unique<Transfer>(rid, spec, m_jar, *this);
            Transfer& transfer = *made;
            m_transfers[rid] = std::move(made);
            if (starts_at_open(spec))
                start(transfer);
        } catch (const std::exception& e) {
            m_unmade[rid] = std::string("HTTP request cannot be made: ") + e.what();
        }
    });
}

void HttpWorker::open_local(std::string url, DataUrlBody body, const Reply& reply) {
    const std::uint64_t rid = m_next_id++;
    post_command(
        nullptr, [this, rid, url = std::move(url), body = std::move(body)](Reply&) mutable {
            m_send_due.emplace_back(std::chrono::steady_clock::now() + m_unsent_limit, rid);
            m_transfers[rid] = std::make_unique<Transfer>(rid, std::move(url), std::move(body));
        });
    reply(nlohmann::json(rid));
}

void HttpWorker::send(std::uint64_t rid, Reply reply) {
    if (auto ready = take_ready(rid)) {
        reply(std::move(*ready));
        return;
    }
    post_command(std::move(reply), [this, rid](Reply& pending) {
        if (const auto failed = m_unmade.find(rid); failed != m_unmade.end()) {
            answer(pending, make_error(failed->second));
            m_unmade.erase(failed);
            return;
        }
        Transfer* transfer = find(rid);
        if (!transfer) {
            // Handed over after the main thread looked.
            if (auto ready = take_ready(rid)) {
                answer(pending, std::move(*ready));
                return;
            }
        }
        if (!transfer || transfer->sent) {
            answer(pending, no_unsent_request(rid));
            return;
        }
        transfer->sent = true;
        transfer->send_reply = std::exchange(pending, nullptr);
        if (transfer->is_local()) {
            answer_send(*transfer);
            return;
        }
        if (transfer->head_done()) {
            // Started at its open: answered in this pass, once its body allows.
            m_waiting_heads.push_back(rid);
            return;
        }
        if (!transfer->in_multi)
            start(*transfer);
    });
}

void HttpWorker::read_body(std::uint64_t body_rid, Reply reply) {
    post_command(std::move(reply), [this, body_rid](Reply& pending) {
        Transfer* transfer = find_body(body_rid);
        if (!transfer) {
            answer(pending, make_error("http.fetch_read_body: no response body " +
                                       std::to_string(body_rid)));
            return;
        }
        if (transfer->read_reply) {
            answer(pending,
                   make_error("http.fetch_read_body: a read of this body is already waiting"));
            return;
        }
        transfer->read_reply = std::exchange(pending, nullptr);
        serve_read(*transfer);
    });
}

void HttpWorker::cancel(std::uint64_t rid, Reply reply) {
    {
        // Its answer, handed over already or until the worker drops the request, is never
        // handed on: a send meanwhile takes this refusal instead.
        std::lock_guard guard(m_ready_lock);
        m_ready.insert_or_assign(rid, no_unsent_request(rid));
    }
    post_command(std::move(reply), [this, rid](Reply& pending) {
        m_unmade.erase(rid);
        (void)take_ready(rid);
        drop(rid, "Request cancelled");
        answer(pending, nlohmann::json(nullptr));
    });
}

void HttpWorker::cancel_body(std::uint64_t body_rid, Reply reply) {
    post_command(std::move(reply), [this, body_rid](Reply& pending) {
        if (const auto it = m_body_to_rid.find(body_rid); it != m_body_to_rid.end())
            drop(it->second, "Response body cancelled");
        answer(pending, nlohmann::json(nullptr));
    });
}

} // namespace orvane::net
