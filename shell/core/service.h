#pragma once
// The seam between the command bridge and the native services. The router checks the
// grant, then hands each call to the service that owns its operation name.
#include "result.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Who made a bridge call; the relay script supplies the frame facts, which page code
// cannot fake.
struct CallContext {
    std::string window_label;
    std::string frame_url;
    bool is_top_frame = false;
};

// Answers one call. Must be invoked exactly once, on the main thread.
using Reply = std::function<void(Result<nlohmann::json>)>;

// A native service. call() runs on the main thread; long work moves to the service's
// own worker and answers through the Dispatcher.
class Service {
  public:
    virtual ~Service() = default;
    // Operation names this service answers, e.g. "http.fetch".
    virtual std::vector<std::string> operations() const = 0;
    virtual void call(std::string_view op, const nlohmann::json& args, Reply reply) = 0;
};

} // namespace orvane
