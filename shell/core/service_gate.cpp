/*
 * Queues the requests that match the gate's origin until open() is called and passes other calls
 * straight to the wrapped service. The decision compares the operation name, then the scheme, host
 * and port of the request's URL with the origin parsed in the constructor. When that origin did
 * not parse, nothing is held.
 */
#include "service_gate.h"

#include <utility>

namespace orvane {
namespace {

// Opening a request is what waits: its send and reads follow its answer.
constexpr std::string_view kOpenRequest = "http.fetch";

std::optional<HttpUrl> origin_of(std::string_view url) {
    auto parsed = parse_http_url(url);
    return parsed ? std::optional<HttpUrl>(std::move(parsed).value()) : std::nullopt;
}

} // namespace

ServiceGate::ServiceGate(std::unique_ptr<Service> inner, std::string_view origin)
    : m_inner(std::move(inner)), m_origin(origin_of(std::string(origin) + "/")) {}

void ServiceGate::call(std::string_view op, const nlohmann::json& args, Reply reply) {
    if (!m_open && is_for_origin(op, args)) {
        m_held.push_back(Held{std::string(op), args, std::move(reply)});
        return;
    }
    m_inner->call(op, args, std::move(reply));
}

void ServiceGate::open() {
    m_open = true;
    // The exchange empties m_held before the first call goes out, so a call() made from inside
    // this loop cannot disturb the vector being walked; m_open is already true, so it is not held
    // again.
    for (Held& held : std::exchange(m_held, {})) {
        m_inner->call(held.op, held.args, std::move(held.reply));
    }
}

bool ServiceGate::is_for_origin(std::string_view op, const nlohmann::json& args) const {
    // Malformed arguments count as not for the origin, so the inner service gets them at once.
    if (op != kOpenRequest || !m_origin || !args.is_object()) {
        return false;
    }
    const auto url = args.find("url");
    if (url == args.end() || !url->is_string()) {
        return false;
    }
    const auto target = origin_of(url->get_ref<const std::string&>());
    return target && target->scheme == m_origin->scheme && target->host == m_origin->host &&
           target->port == m_origin->port;
}

} // namespace orvane
