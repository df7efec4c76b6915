#pragma once
// The local market-data service that the shell starts for itself when its service origin is
// on the loopback host and nothing answers there. LocalServiceSupervisor decides what to do;
// this class does it (connect, lock, fork and exec, waitpid, signals, sleep) on a thread of
// its own, from construction until destruction, which stops the service it started, by
// process id, and waits for it to exit.
// Thread rule: created, used and destroyed on the main thread; the steps run on its thread.
#include "core/dispatcher.h"
#include "core/shell_config.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvane {

class LocalService {
  public:
    // Starts at once and never waits. dispatcher must outlive it.
    LocalService(const ShellConfig& config, EnvLookup env, Dispatcher& dispatcher);
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // Runs ready on the main thread once the interface's requests need wait no longer: a
    // service answers, or none will soon. At once when there is nothing to wait for.
    void when_settled(std::function<void()> ready);

  private:
    void supervise(const std::string& origin, const EnvLookup& env);
    bool stop_requested();
    // Until wake_at, or (with until_stop) until the window closes.
    void sleep_until(std::chrono::steady_clock::time_point wake_at, bool until_stop);
    void settle();

    Dispatcher& m_dispatcher;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;                      // under m_mutex
    bool m_settled = false;                       // under m_mutex
    std::vector<std::function<void()>> m_waiting; // main thread only
    std::thread m_thread;                         // last: starts after the members it uses
};

} // namespace orvane
