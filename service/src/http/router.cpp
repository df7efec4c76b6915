/*
 * Keeps routes as lists of segments and finds the one for a request by walking its path beside
 * them. add splits a pattern with the same each_segment that matches uses on the path, so both
 * sides agree on what a segment is. options_for and dispatch share find, so the options come from
 * the same route that answers, except that HEAD gets the defaults.
 */
#include "http/router.h"

#include <algorithm>

namespace orvane::service {

namespace {

// Calls visit for each segment of a path that starts with '/': "/a//b/" is "a", "", "b", "".
template <typename Visit> bool each_segment(std::string_view path, Visit&& visit) {
    if (path.empty() || path.front() != '/')
        return false;
    path.remove_prefix(1);
    for (;;) {
        const auto slash = path.find('/');
        // The piece after the last slash is visited too, even when empty: "/" has one empty
        // segment, and "/api/watchlists/" has one more than "/api/watchlists" and does not match
        // it.
        if (!visit(path.substr(0, slash)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

} // namespace

void Router::get(std::string_view pattern, Handler handler) {
    add("GET", pattern, std::move(handler));
}

void Router::post(std::string_view pattern, Handler handler, RouteOptions options) {
    add("POST", pattern, std::move(handler), options);
}

void Router::patch(std::string_view pattern, Handler handler, RouteOptions options) {
    add("PATCH", pattern, std::move(handler), options);
}

void Router::del(std::string_view pattern, Handler handler) {
    add("DELETE", pattern, std::move(handler));
}

void Router::add(const char* method, std::string_view pattern, Handler handler,
                 RouteOptions options) {
    Route route{method, {}, std::move(handler), options};
    // A pattern without a leading '/' gets no segments and so matches no path.
    each_segment(pattern, [&](std::string_view segment) {
        const bool is_param =
            segment.size() >= 2 && segment.front() == '{' && segment.back() == '}';
        route.segments.push_back(Segment{std::string(segment), is_param});
        return true;
    });
    m_routes.push_back(std::move(route));
    m_max_body_bytes = std::max(m_max_body_bytes, options.max_body_bytes);
    // Recorded only when the options differ from the defaults; a new field in RouteOptions needs
    // its own test here, or options_for would skip the route.
    if (options.hashes_passwords || options.max_body_bytes != kMaxRequestBodyBytes)
        m_methods_with_options.insert(method);
}

bool Router::matches(const Route& route, std::string_view path, std::vector<std::string>& params) {
    // Drops what an earlier, failed candidate captured before it stopped matching.
    params.clear();
    std::size_t index = 0;
    const bool walked = each_segment(path, [&](std::string_view segment) {
        if (index >= route.segments.size())
            return false;
        const auto& wanted = route.segments[index++];
        if (!wanted.is_param)
            return segment == wanted.text;
        if (segment.empty())
            return false;
        params.emplace_back(segment);
        return true;
    });
    // A path that ends early is refused here: "/api/watchlists/7" fills 3 of the 4 segments of
    // "/api/watchlists/{id}/items".
    return walked && index == route.segments.size();
}

const Router::Route* Router::find(std::string_view method, std::string_view path,
                                  std::vector<std::string>& params) const {
    if (method == "HEAD")
        method = "GET";
    for (const auto& route : m_routes) {
        if (route.method == method && matches(route, path, params))
            return &route;
    }
    params.clear();
    return nullptr;
}

RouteOptions Router::options_for(std::string_view method, std::string_view path) const {
    // Most requests (every GET) are of a method without options: no need to match them twice.
    if (!m_methods_with_options.contains(method))
        return {};
    std::vector<std::string> params;
    const auto* route = find(method, path, params);
    return route ? route->options : RouteOptions{};
}

std::optional<Response> Router::dispatch(Request& req) const {
    // The captures are written straight into the request before the handler reads it.
    const auto* route = find(req.method, req.path, req.path_params);
    if (!route)
        return std::nullopt;
    return route->handler(req);
}

} // namespace orvane::service
