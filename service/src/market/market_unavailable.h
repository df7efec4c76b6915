#pragma once
// Thrown by a market source whose data cannot be had right now (its upstream failed, refused
// or answered nonsense, and nothing recent enough is cached). The text is meant for people;
// the market routes answer it as an error status.
#include <stdexcept>
#include <string>

namespace orvane::service::market {

class MarketUnavailable : public std::runtime_error {
  public:
    explicit MarketUnavailable(const std::string& message) : std::runtime_error(message) {}
};

} // namespace orvane::service::market
