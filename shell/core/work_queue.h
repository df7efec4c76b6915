#pragma once
// One background thread running tasks in order. Owned by a service; tasks report back
// through a Dispatcher. The destructor finishes queued tasks, then joins.
#include "dispatcher.h"
#include "service.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvane {

class WorkQueue {
  public:
    WorkQueue();
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Thread-safe.
    void push(std::function<void()> task);

  private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread; // last: starts after the members it uses
};

// Runs task on worker and answers reply with its result on the main thread.
void answer_from_worker(WorkQueue& worker, Dispatcher& dispatcher,
                        std::function<Result<nlohmann::json>()> task, Reply reply);

} // namespace orvane
