#pragma once
// The writers of the database: threads that each own a writing connection and take write
// jobs from one queue. On SQLite there is one writer, which commits whatever has gathered in
// one transaction (a group commit), so concurrent writers never wait on SQLite's lock with
// sleep-and-retry; each job runs inside its own savepoint, so a job that throws is undone
// alone and the rest of its group still commits. On PostgreSQL several writers commit one
// job each, since the server takes concurrent transactions (and gathers their commits) on
// its own, and savepoints in numbers slow every transaction of the server. Either way a job
// is released only after its COMMIT is durable (SQLite's synchronous = FULL, PostgreSQL's
// synchronous commit).
// Thread rule: run() is safe from any thread except the writers' own.
#include "db/connection.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane::service::db {

class WriteQueue {
  public:
    // Most jobs committed together on SQLite; more wait for the next group.
    static constexpr std::size_t kMaxGroupJobs = 256;

    // One writer thread per connection; max_group_jobs of 1 commits each job alone.
    WriteQueue(std::vector<std::unique_ptr<Connection>> connections, std::size_t max_group_jobs);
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

    void loop(Connection& connection);
    static void begin(Connection& connection);
    static void commit_alone(Connection& connection, Job& job);
    static void commit_group(Connection& connection, const std::vector<Job*>& group);

    std::vector<std::unique_ptr<Connection>> m_connections;
    const std::size_t m_max_group_jobs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Job*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace orvane::service::db
