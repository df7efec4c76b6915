#include "http_worker.h"

#include "core/base64.h"
#include "core/status_text.h"

#include <stdexcept>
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
            {"headers", headers_json(transfer.headers())},
            {"rid", transfer.body_rid}};
}

// The chunk as bytes; the bridge writes them as base64 (see bridge_codec.h), so the
// encoding happens once, at the last step, with no text copy in between.
nlohmann::json chunk_with_flag(std::vector<std::uint8_t> bytes, std::uint8_t flag) {
    bytes.push_back(flag);
    return nlohmann::json::binary(std::move(bytes));
}

} // namespace

HttpWorker::HttpWorker(CookieJar& jar, Dispatcher& dispatcher)
    : m_jar(jar), m_dispatcher(dispatcher), m_multi(curl_multi_init()) {
    if (!m_multi)
        throw std::runtime_error("cannot create the curl multi handle");
    m_thread = std::thread([this] { run(); });
}

HttpWorker::~HttpWorker() {
    {
        std::lock_guard guard(m_commands_lock);
        m_stopping = true;
    }
    curl_multi_wakeup(m_multi.get());
    m_thread.join();
    for (auto& [rid, transfer] : m_transfers)
        if (transfer->in_multi)
            curl_multi_remove_handle(m_multi.get(), transfer->easy());
    m_transfers.clear();
}

void HttpWorker::post_command(Command command) {
    {
        std::lock_guard guard(m_commands_lock);
        m_commands.push_back(std::move(command));
    }
    curl_multi_wakeup(m_multi.get());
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
        std::deque<Command> commands;
        {
            std::lock_guard guard(m_commands_lock);
            if (m_stopping)
                return;
            commands.swap(m_commands);
        }
        for (auto& command : commands)
            command();
        int running = 0;
        curl_multi_perform(m_multi.get(), &running);
        collect_finished();
        const auto wait = answer_heads();
        curl_multi_poll(m_multi.get(), nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
}

void HttpWorker::collect_finished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_multi.get(), &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        const CURLcode code = msg->data.result;
        curl_multi_remove_handle(m_multi.get(), msg->easy_handle); // msg is invalid from here
        transfer->in_multi = false;
        transfer->finish(code);
        if (!transfer->head_done()) {
            const auto rid = transfer->rid();
            answer(transfer->send_reply,
                   make_error("HTTP request failed: " + *transfer->failure()));
            m_transfers.erase(rid);
            continue;
        }
        serve_read(*transfer);
    }
}

void HttpWorker::head_ready(Transfer& transfer) {
    if (transfer.inline_limit > 0) {
        m_held_heads.emplace_back(transfer.rid(), std::chrono::steady_clock::now() + kInlineWait);
        return;
    }
    transfer.body_rid = m_next_id++;
    m_body_to_rid[transfer.body_rid] = transfer.rid();
    answer(transfer.send_reply, head_json(transfer));
}

std::chrono::milliseconds HttpWorker::answer_heads() {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    milliseconds wait(1000);
    std::vector<std::pair<std::uint64_t, steady_clock::time_point>> still_held;
    for (const auto& [rid, deadline] : std::exchange(m_held_heads, {})) {
        Transfer* transfer = find(rid);
        if (!transfer || !transfer->send_reply)
            continue;
        const bool too_large = transfer->buffered() > transfer->inline_limit;
        const bool whole = transfer->finished() && !transfer->failure() && !too_large;
        if (whole) {
            auto head = head_json(*transfer);
            head["body"] = base64_encode(transfer->take(transfer->buffered()));
            head["rid"] = nullptr;
            answer(transfer->send_reply, std::move(head));
            m_transfers.erase(rid);
        } else if (transfer->finished() || too_large || now >= deadline) {
            transfer->inline_limit = 0;
            head_ready(*transfer);
        } else {
            still_held.emplace_back(rid, deadline);
            wait = std::min(wait, duration_cast<milliseconds>(deadline - now) + milliseconds(1));
        }
    }
    m_held_heads = std::move(still_held);
    return wait;
}

void HttpWorker::body_ready(Transfer& transfer) {
    // A held head whose body has outgrown what may ride along is answered at once, not
    // when curl has read all that the socket holds.
    if (transfer.send_reply && transfer.head_done() && transfer.inline_limit > 0 &&
        transfer.buffered() > transfer.inline_limit) {
        transfer.inline_limit = 0;
        head_ready(transfer);
    }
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
        curl_multi_remove_handle(m_multi.get(), transfer->easy());
    answer(transfer->send_reply, make_error(reason));
    answer(transfer->read_reply, make_error(reason));
    if (transfer->body_rid)
        m_body_to_rid.erase(transfer->body_rid);
    m_transfers.erase(rid);
}

void HttpWorker::open(RequestSpec spec, Reply reply) {
    const std::uint64_t rid = m_next_id++;
    post_command([this, rid, spec = std::move(spec), reply = std::move(reply)]() mutable {
        try {
            m_transfers[rid] = std::make_unique<Transfer>(rid, spec, m_jar, *this);
            answer(reply, nlohmann::json(rid));
        } catch (const std::exception& e) {
            answer(reply, make_error(std::string("HTTP request cannot be made: ") + e.what()));
        }
    });
}

void HttpWorker::open_local(std::string url, DataUrlBody body, Reply reply) {
    const std::uint64_t rid = m_next_id++;
    post_command([this, rid, url = std::move(url), body = std::move(body),
                  reply = std::move(reply)]() mutable {
        m_transfers[rid] = std::make_unique<Transfer>(rid, std::move(url), std::move(body));
        answer(reply, nlohmann::json(rid));
    });
}

void HttpWorker::send(std::uint64_t rid, std::size_t inline_limit, Reply reply) {
    post_command([this, rid, inline_limit, reply = std::move(reply)]() mutable {
        Transfer* transfer = find(rid);
        if (!transfer || transfer->send_reply || transfer->in_multi || transfer->body_rid) {
            answer(reply, make_error("http.fetch_send: no unsent request " + std::to_string(rid)));
            return;
        }
        transfer->send_reply = std::move(reply);
        transfer->inline_limit = inline_limit;
        if (transfer->is_local()) {
            head_ready(*transfer);
            return;
        }
        if (curl_multi_add_handle(m_multi.get(), transfer->easy()) != CURLM_OK) {
            drop(rid, "HTTP request cannot be started");
            return;
        }
        transfer->in_multi = true;
    });
}

void HttpWorker::read_body(std::uint64_t body_rid, Reply reply) {
    post_command([this, body_rid, reply = std::move(reply)]() mutable {
        Transfer* transfer = find_body(body_rid);
        if (!transfer) {
            answer(reply, make_error("http.fetch_read_body: no response body " +
                                     std::to_string(body_rid)));
            return;
        }
        if (transfer->read_reply) {
            answer(reply,
                   make_error("http.fetch_read_body: a read of this body is already waiting"));
            return;
        }
        transfer->read_reply = std::move(reply);
        serve_read(*transfer);
    });
}

void HttpWorker::cancel(std::uint64_t rid, Reply reply) {
    post_command([this, rid, reply = std::move(reply)]() mutable {
        drop(rid, "Request cancelled");
        answer(reply, nlohmann::json(nullptr));
    });
}

void HttpWorker::cancel_body(std::uint64_t body_rid, Reply reply) {
    post_command([this, body_rid, reply = std::move(reply)]() mutable {
        if (const auto it = m_body_to_rid.find(body_rid); it != m_body_to_rid.end())
            drop(it->second, "Response body cancelled");
        answer(reply, nlohmann::json(nullptr));
    });
}

} // namespace orvane::net
