#pragma once
// Posts tasks to the GLib default main context, which the GTK main thread runs.
#include "core/dispatcher.h"

#include <glib.h>

#include <deque>
#include <mutex>

namespace orvane {

// Every task goes through one queue and one long-lived source on the main context: an
// answer posted from a worker costs no source of its own. Create and destroy on the main
// thread; tasks still queued at destruction are dropped unrun.
class GlibDispatcher final : public Dispatcher {
  public:
    GlibDispatcher();
    ~GlibDispatcher() override;
    GlibDispatcher(const GlibDispatcher&) = delete;
    GlibDispatcher& operator=(const GlibDispatcher&) = delete;

    void post(std::function<void()> task) override;

  private:
    static gboolean run_queued(gpointer self);

    GSource* m_source;
    std::mutex m_lock;
    std::deque<std::function<void()>> m_tasks;
};

} // namespace orvane
