/*
 * Gathers lines from many threads in m_pending and lets one thread write them out. append and run
 * share that buffer under m_mutex; the slow write happens outside the lock.
 */
#include "http/log_writer.h"

#include <unistd.h>

#include <cerrno>

namespace orvane::service {

namespace {

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // write may take only part of the text, so the loop continues with the remainder.
        const auto written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // standard error is gone; nothing else can report it
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

LogWriter::LogWriter(int fd) : m_fd(fd), m_thread([this] { run(); }) {}

LogWriter::~LogWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void LogWriter::append(std::string_view line) {
    bool was_empty = false;
    {
        std::lock_guard lock(m_mutex);
        was_empty = m_pending.empty();
        m_pending.append(line);
    }
    // Only the first line of a batch wakes the writer; later ones ride along.
    if (was_empty)
        m_wake.notify_one();
}

void LogWriter::run() {
    std::string batch;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        // Waits on m_stopping alone, so new lines do not cut the delay short but shutdown does.
        if (!m_stopping)
            m_wake.wait_for(lock, kFlushDelay, [this] { return m_stopping; });
        batch.swap(m_pending);
        const bool stopping = m_stopping;
        lock.unlock();
        write_all(m_fd, batch);
        batch.clear();
        lock.lock();
        // Lines may have arrived during the write, so the thread ends only once nothing is
        // pending.
        if (stopping && m_pending.empty())
            return;
    }
}

} // namespace orvane::service
