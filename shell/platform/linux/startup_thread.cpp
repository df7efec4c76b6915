/*
 * Runs a task on a new thread with a stack of kStartupStackBytes and blocks until it has returned.
 * If the stack size is refused or the thread cannot start, the task has not run and the result is
 * false.
 */
#include "startup_thread.h"

#include <pthread.h>

namespace orvane {

bool run_on_startup_thread(const std::function<void()>& task) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    const bool sized = pthread_attr_setstacksize(&attributes, kStartupStackBytes) == 0;
    pthread_t thread;
    const bool started = sized && pthread_create(
                                      &thread, &attributes,
                                      [](void* data) -> void* {
                                          (*static_cast<const std::function<void()>*>(data))();
                                          return nullptr;
                                      },
                                      const_cast<std::function<void()>*>(&task)) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        return false;
    }
    // The thread uses the caller's task by pointer, so it must end before this function returns.
    return pthread_join(thread, nullptr) == 0;
}

} // namespace orvane
