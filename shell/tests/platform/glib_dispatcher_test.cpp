// The main-thread dispatcher on a real GLib main context: order, thread, and that posting
// answers costs no main-loop source per task.
#include "platform/linux/glib_dispatcher.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace orvane {
namespace {

void run_pending() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

guint probe_source_id() {
    const guint id = g_idle_add([](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_source_remove(id);
    return id;
}

TEST(GlibDispatcherTest, RunsTasksFromAnyThreadOnTheMainLoopInOrderAndNeverInline) {
    GlibDispatcher dispatcher;
    run_pending();
    const auto main_thread = std::this_thread::get_id();
    std::vector<int> ran;
    bool off_main = false;

    dispatcher.post([&] { ran.push_back(0); });
    EXPECT_TRUE(ran.empty()); // posted from the main thread, still not run inline
    std::thread worker([&] {
        for (int i = 1; i <= 500; ++i)
            dispatcher.post([&, i] {
                off_main |= std::this_thread::get_id() != main_thread;
                ran.push_back(i);
                if (i == 500) // a task posting another: it runs on a later turn
                    dispatcher.post([&] { ran.push_back(501); });
            });
    });
    worker.join();
    run_pending();

    ASSERT_EQ(ran.size(), 502u);
    for (int i = 0; i <= 501; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(off_main);
}

TEST(GlibDispatcherTest, PostingManyTasksAttachesNoSourcePerTask) {
    GlibDispatcher dispatcher;
    run_pending();
    int ran = 0;
    const guint before = probe_source_id();
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
            dispatcher.post([&] { ++ran; });
    });
    worker.join();
    run_pending();
    const guint after = probe_source_id();

    EXPECT_EQ(ran, 1000);
    // Source ids are handed out in sequence: only the second probe took one.
    EXPECT_EQ(after - before, 1u);
}

TEST(GlibDispatcherTest, DestroyingItDropsQueuedTasksUnrun) {
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owner;
    bool ran = false;
    {
        GlibDispatcher dispatcher;
        dispatcher.post([&ran, owner = std::move(owner)] { ran = true; });
    }
    run_pending();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired()); // the task itself was released, so its reply settles
}

} // namespace
} // namespace orvane
