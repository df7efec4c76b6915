/*
 * Runs write jobs from many threads on a few writer threads. run() queues a pointer to a Job on
 * its own stack and sleeps; loop() takes jobs from the front, commits them, marks them done and
 * wakes the callers, which rethrow any stored error. m_mutex guards the queue, the stop flag and
 * the done flags, and is released during database work so that new jobs can gather meanwhile.
 */
#include "db/write_queue.h"

#include <vector>

namespace orvane::service::db {

WriteQueue::WriteQueue(std::vector<std::unique_ptr<Connection>> connections,
                       std::size_t max_group_jobs)
    : m_connections(std::move(connections)), m_max_group_jobs(max_group_jobs) {
    // Each thread refers to an element of m_connections, so that vector must not change while the
    // threads run.
    for (auto& connection : m_connections)
        m_threads.emplace_back([this, &connection] { loop(*connection); });
}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void WriteQueue::run(const std::function<void(Connection&)>& work) {
    Job job{&work, nullptr};
    std::unique_lock lock(m_mutex);
    m_queue.push_back(&job);
    m_wake.notify_one();
    // All callers share m_finished, so each one wakes and checks its own flag.
    m_finished.wait(lock, [&] { return job.done; });
    if (job.error)
        std::rethrow_exception(job.error);
}

void WriteQueue::loop(Connection& connection) {
    std::vector<Job*> group;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and nothing left to write
            while (!m_queue.empty() && group.size() < m_max_group_jobs) {
                group.push_back(m_queue.front());
                m_queue.pop_front();
            }
        }
        if (m_max_group_jobs == 1)
            commit_alone(connection, *group.front());
        else
            commit_group(connection, group);
        {
            // Once done is set and the lock is free, run() may return and destroy its Job, so no
            // job is touched after this block. The lock also makes the stored error visible to the
            // caller.
            std::lock_guard lock(m_mutex);
            for (auto* job : group)
                job->done = true;
        }
        m_finished.notify_all();
        group.clear();
    }
}

void WriteQueue::begin(Connection& connection) {
    // A link lost since the last group is dialled again; so is one found lost by BEGIN
    // itself, since nothing of the group has run yet.
    if (connection.broken())
        connection.reopen();
    try {
        connection.begin_write();
    } catch (const StorageError&) {
        // Only a lost link earns a second BEGIN; other errors, and a failure of that second try,
        // go to the caller.
        if (!connection.broken())
            throw;
        connection.reopen();
        connection.begin_write();
    }
}

void WriteQueue::commit_alone(Connection& connection, Job& job) {
    try {
        begin(connection);
        (*job.work)(connection);
        connection.commit();
    } catch (...) {
        job.error = std::current_exception();
        // A transaction left open would make the next job's BEGIN fail.
        if (!connection.broken() && connection.in_transaction()) {
            try {
                connection.execute("ROLLBACK");
            } catch (const StorageError&) {
            }
        }
    }
}

void WriteQueue::commit_group(Connection& connection, const std::vector<Job*>& group) {
    // When the transaction itself is lost (disk full, I/O error), no job of the group is
    // durable: every one that has no error of its own gets this one.
    const auto fail_all = [&](std::exception_ptr error) {
        for (auto* job : group) {
            if (!job->error)
                job->error = error;
        }
        if (connection.in_transaction()) {
            try {
                connection.execute("ROLLBACK");
            } catch (const StorageError&) {
            }
        }
    };
    try {
        begin(connection);
    } catch (...) {
        return fail_all(std::current_exception());
    }
    // If the second of three jobs throws, it alone is undone and keeps its error, while the first
    // and third still commit.
    for (auto* job : group) {
        try {
            connection.execute("SAVEPOINT job");
            (*job->work)(connection);
            connection.execute("RELEASE job");
        } catch (...) {
            job->error = std::current_exception();
            try {
                // With the whole transaction gone, the savepoint and the earlier jobs' changes are
                // gone too, so the entire group has to fail.
                if (!connection.in_transaction())
                    throw StorageError("the write transaction was rolled back");
                // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE
                // removes it.
                connection.execute("ROLLBACK TO job; RELEASE job");
            } catch (...) {
                return fail_all(std::current_exception());
            }
        }
    }
    try {
        connection.commit();
    } catch (...) {
        fail_all(std::current_exception());
    }
}

} // namespace orvane::service::db
