#pragma once
// Posts tasks to the GLib default main context, which the GTK main thread runs.
#include "core/dispatcher.h"

namespace orvane {

class GlibDispatcher final : public Dispatcher {
  public:
    void post(std::function<void()> task) override;
};

} // namespace orvane
