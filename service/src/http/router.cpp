#include "http/router.h"

namespace orvane::service {

void Router::Get(const std::string& pattern, Handler handler) {
    add("GET", pattern, std::move(handler));
}

void Router::Post(const std::string& pattern, Handler handler) {
    add("POST", pattern, std::move(handler));
}

void Router::Delete(const std::string& pattern, Handler handler) {
    add("DELETE", pattern, std::move(handler));
}

void Router::add(const char* method, const std::string& pattern, Handler handler) {
    const bool literal = pattern.find_first_of("()[]{}.*+?^$|\\") == std::string::npos;
    m_routes.push_back(Route{method, std::regex(pattern),
                             literal ? std::optional(pattern) : std::nullopt, std::move(handler)});
}

bool Router::dispatch(httplib::Request& req, httplib::Response& res) const {
    const std::string_view method = req.method == "HEAD" ? "GET" : std::string_view(req.method);
    for (const auto& route : m_routes) {
        if (route.method != method)
            continue;
        const bool matched = route.literal
                                 ? req.path == *route.literal
                                 : std::regex_match(req.path, req.matches, route.pattern);
        if (matched) {
            route.handler(req, res);
            return true;
        }
    }
    return false;
}

} // namespace orvane::service
