#pragma once
// Back-off from an upstream that said 429 or 5xx: each such answer in a row doubles the
// pause (from the first pause up to the longest), and every pause is drawn at random from
// its upper half so that many services do not come back at the same moment.
#include <cstdint>
#include <mutex>
#include <random>

namespace orvane::service::market {

struct BackoffSettings {
    std::int64_t first_pause_ms = 1000;
    std::int64_t longest_pause_ms = 60000;
};

class UpstreamBackoff {
  public:
    explicit UpstreamBackoff(BackoffSettings settings = {});

    // True while a pause lasts: no call should go upstream.
    bool paused(std::int64_t now_ms) const;
    void refused(std::int64_t now_ms);
    void succeeded();

  private:
    const BackoffSettings m_settings;
    mutable std::mutex m_mutex;
    int m_refusals = 0;
    std::int64_t m_paused_until_ms = 0;
    std::mt19937_64 m_random;
};

} // namespace orvane::service::market
