/*
 * Runs queued tasks one at a time, in push order, on a thread that lives as long as the queue. One
 * mutex guards both the task list and the stop flag.
 */
#include "work_queue.h"

#include <memory>

namespace orvane {

WorkQueue::WorkQueue() : m_thread([this] { run(); }) {}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void WorkQueue::push(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void WorkQueue::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Waking to an empty list means stopping; while tasks remain the loop goes on, so the
            // destructor's join waits for them.
            if (m_tasks.empty()) {
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Outside the lock, so a task can itself push without deadlock.
        task();
    }
}

void answer_from_worker(WorkQueue& worker, Dispatcher& dispatcher,
                        std::function<Result<nlohmann::json>()> task, Reply reply) {
    worker.push([&dispatcher, task = std::move(task), reply = std::move(reply)]() mutable {
        // Shared because the posted lambda's captures are const, yet the result must be moved out.
        auto result = std::make_shared<Result<nlohmann::json>>(task());
        dispatcher.post([result, reply = std::move(reply)]() { reply(std::move(*result)); });
    });
}

} // namespace orvane
