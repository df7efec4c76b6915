#include "glib_dispatcher.h"

namespace orvane {
namespace {

// Ready only while its ready time is set; disarmed before it runs the queue, so a task
// posted meanwhile arms it again.
gboolean dispatch(GSource* source, GSourceFunc callback, gpointer data) {
    g_source_set_ready_time(source, -1);
    return callback(data);
}

GSourceFuncs kQueueSourceFuncs = {nullptr, nullptr, dispatch, nullptr, nullptr, nullptr};

} // namespace

GlibDispatcher::GlibDispatcher() : m_source(g_source_new(&kQueueSourceFuncs, sizeof(GSource))) {
    g_source_set_priority(m_source, G_PRIORITY_DEFAULT);
    g_source_set_callback(m_source, run_queued, this, nullptr);
    g_source_set_ready_time(m_source, -1);
    g_source_attach(m_source, nullptr);
}

GlibDispatcher::~GlibDispatcher() {
    g_source_destroy(m_source);
    g_source_unref(m_source);
}

void GlibDispatcher::post(std::function<void()> task) {
    {
        std::lock_guard guard(m_lock);
        m_tasks.push_back(std::move(task));
    }
    // Thread-safe, and wakes the main context. Never runs the task inline.
    g_source_set_ready_time(m_source, 0);
}

gboolean GlibDispatcher::run_queued(gpointer self) {
    auto* dispatcher = static_cast<GlibDispatcher*>(self);
    // Only the tasks queued so far: a task that posts another leaves it for the next turn,
    // so other sources of the main loop get their turn in between.
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard guard(dispatcher->m_lock);
        tasks.swap(dispatcher->m_tasks);
    }
    for (auto& task : tasks)
        task();
    return G_SOURCE_CONTINUE;
}

} // namespace orvane
