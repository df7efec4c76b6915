#pragma once
// A failed upstream call: the HTTP status when the upstream answered (0 when it did not), and
// what went wrong. Only 429 and 503 say the provider wants fewer calls; they make the live
// market back off from every call, while any other failure concerns its own request.
#include <stdexcept>
#include <string>

namespace orvane::service::market {

class UpstreamFailure : public std::runtime_error {
  public:
    UpstreamFailure(int status, const std::string& message)
        : std::runtime_error(message), m_status(status) {}

    int status() const { return m_status; }
    bool asks_to_back_off() const { return m_status == 429 || m_status == 503; }

  private:
    int m_status;
};

} // namespace orvane::service::market
