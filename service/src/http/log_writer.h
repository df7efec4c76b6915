#pragma once
// Lines for standard error, gathered in memory and written by one background thread in a
// few large writes. A request thread only appends under a short lock, so a busy server
// makes one write every kFlushDelay instead of one write per request.
// Thread rule: append() may be called from any thread; the destructor writes what is left.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace orvane::service {

class LogWriter {
  public:
    // How long the writer waits after the first new line for more to arrive.
    static constexpr std::chrono::milliseconds kFlushDelay{20};

    explicit LogWriter(int fd);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    void append(std::string_view line);

  private:
    void run();

    int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_pending;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace orvane::service
