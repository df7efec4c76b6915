#include "glib_dispatcher.h"

#include <glib.h>

namespace orvane {

void GlibDispatcher::post(std::function<void()> task) {
    // An idle source never runs inline, even when posted from the main thread itself.
    auto* heap_task = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap_task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace orvane
