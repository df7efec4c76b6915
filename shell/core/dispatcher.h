#pragma once
// Runs a task on the main thread. The GTK platform posts to the GLib main context;
// core tests use a queue they drain by hand.
#include <functional>

namespace orvane {

class Dispatcher {
  public:
    virtual ~Dispatcher() = default;
    // Thread-safe; the task runs later on the main thread, never inline.
    virtual void post(std::function<void()> task) = 0;
};

} // namespace orvane
