#pragma once
// Holds the HTTP requests that the interface opens to the local service's origin until that
// service answers (or will not soon), then lets them go in the order they came; requests to
// anywhere else and every other operation pass at once. So a window shown before its
// service is up loses none of its first requests.
// Thread rule: main thread only.
#include "http_url.h"
#include "service.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class ServiceGate final : public Service {
  public:
    // origin: "http://host:port" of the local service.
    ServiceGate(std::unique_ptr<Service> inner, std::string_view origin);

    std::vector<std::string> operations() const override { return m_inner->operations(); }
    void call(std::string_view op, const nlohmann::json& args, Reply reply) override;

    // Lets the held requests go, and every later one at once.
    void open();
    std::size_t held() const { return m_held.size(); }

  private:
    bool is_for_origin(std::string_view op, const nlohmann::json& args) const;

    struct Held {
        std::string op;
        nlohmann::json args;
        Reply reply;
    };

    std::unique_ptr<Service> m_inner;
    std::optional<HttpUrl> m_origin;
    bool m_open = false;
    std::vector<Held> m_held;
};

} // namespace orvane
