/*
 * Runs the article extractor on a detached thread and waits for its result until a deadline.
 * Caller and thread each hold a reference to one job, so either may finish first. A thread that
 * fails to start gives "no_content", just as a missed deadline does.
 */
#include "market/article/extraction_thread.h"

#include "market/article/article_extractor.h"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace orvane::service::market {
namespace {

// Shared by the waiting caller and the extracting thread; the last one out frees it.
struct Job {
    std::string html;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<ArticleContent> result;
};

void* run(void* argument) {
    std::unique_ptr<std::shared_ptr<Job>> held(static_cast<std::shared_ptr<Job>*>(argument));
    const std::shared_ptr<Job> job = *held;
    ArticleContent content = extract_article(job->html);
    // Locked only once extraction is done: a caller whose deadline passes must retake this mutex
    // before it can return.
    std::lock_guard lock(job->mutex);
    job->result = std::move(content);
    job->html = std::string();
    job->done.notify_all();
    return nullptr;
}

ArticleContent no_content() {
    ArticleContent none;
    none.reason = "no_content";
    return none;
}

} // namespace

ArticleContent extract_article_until(std::string html,
                                     std::chrono::steady_clock::time_point deadline) {
    auto job = std::make_shared<Job>();
    job->html = std::move(html);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return no_content();
    pthread_attr_setstacksize(&attributes, kExtractionStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* argument = new std::shared_ptr<Job>(job);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, &run, argument);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        // The thread never ran, so the reference it would have freed is still owned here.
        delete argument;
        return no_content();
    }
    std::unique_lock lock(job->mutex);
    // The predicate is tested before waiting, so a result that is already there counts even when
    // the deadline has passed.
    if (!job->done.wait_until(lock, deadline, [&] { return job->result.has_value(); }))
        return no_content();
    return std::move(*job->result);
}

} // namespace orvane::service::market
