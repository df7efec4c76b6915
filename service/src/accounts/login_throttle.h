#pragma once
// Slows down password guessing: after a number of failed sign-ins for one e-mail within a
// window, further sign-ins for it are refused for a while, whatever the password.
// Thread rule: safe from any thread.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvane::service::accounts {

class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    LoginThrottle(int max_failures, Clock::duration window, Clock::duration lockout);

    // How long sign-ins for this key stay refused, or nothing when they are allowed.
    std::optional<Clock::duration> refused_for(const std::string& key, Clock::time_point now);
    void record_failure(const std::string& key, Clock::time_point now);
    void record_success(const std::string& key);

  private:
    struct Entry {
        int failures = 0;
        Clock::time_point first_failure;
        Clock::time_point locked_until;
    };

    void forget_stale(Clock::time_point now);

    const int m_max_failures;
    const Clock::duration m_window;
    const Clock::duration m_lockout;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace orvane::service::accounts
