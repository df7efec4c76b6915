#pragma once
// A Dispatcher for core tests: posted tasks wait in a queue until the test runs them.
#include "dispatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace orvane::testing {

class QueueDispatcher final : public Dispatcher {
  public:
    void post(std::function<void()> task) override {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_posted.notify_all();
    }

    // Runs the next task, waiting up to timeout for one; false when none came.
    bool run_one(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            if (!m_posted.wait_for(lock, timeout, [this] { return !m_tasks.empty(); })) {
                return false;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        return true;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
};

} // namespace orvane::testing
