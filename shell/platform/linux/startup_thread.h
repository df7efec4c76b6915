#pragma once
// Runs one task on a dedicated thread with an 8 MiB stack while the caller waits.
#include <functional>

namespace orvane {

inline constexpr std::size_t kStartupStackBytes = 8u * 1024u * 1024u;

// Returns false only when the thread cannot be created.
bool run_on_startup_thread(const std::function<void()>& task);

} // namespace orvane
