#pragma once
// The one writer of the database: a thread that owns the only connection that writes, takes
// write jobs from a queue and commits whatever has gathered in one transaction (a group
// commit). Concurrent writers therefore never wait on SQLite's lock with sleep-and-retry;
// they wait for the group their job is in, and each is released only after that group's
// COMMIT is durable (SQLite's synchronous = FULL, PostgreSQL's synchronous commit). Each job runs
// inside its own savepoint, so a job that throws is undone alone and the rest of its group still
// commits. Thread rule: run() is safe from any thread except the writer's own.
#include "db/connection.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane::service::db {

class WriteQueue {
  public:
    // Most jobs committed together; more wait for the next group.
    static constexpr std::size_t kMaxGroupJobs = 256;

    explicit WriteQueue(std::unique_ptr<Connection> connection);
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;
    // Commits what is queued, then stops the writer and closes its connection.
    ~WriteQueue();

    // Runs the job in a write transaction and returns once it is durably committed.
    // Rethrows what the job threw (its changes undone), or StorageError when the commit failed.
    void run(const std::function<void(Connection&)>& job);

  private:
    struct Job {
        const std::function<void(Connection&)>* work;
        std::exception_ptr error;
        bool done = false;
    };

    void loop();
    static void begin(Connection& connection);
    void commit_group(const std::vector<Job*>& group);

    std::unique_ptr<Connection> m_connection;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Job*> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace orvane::service::db
