#pragma once
// Routes by method and path to handlers. A pattern is a path whose segments are literal text
// or a {name} that takes any one non-empty segment, such as "/api/quote/{symbol}/chart";
// the segments taken reach the handler as Request::path_params. Matching walks the segments
// of the percent-decoded path, so its cost grows with the path and needs no stack of its own.
// Patterns are tried in the order they were registered: the first that matches answers.
// Thread rule: register everything before serving; dispatch() is then safe from any thread.
#include "http/http_limits.h"
#include "http/request.h"
#include "http/response.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service {

// How the server runs a route's requests.
struct RouteOptions {
    // The handler hashes a password: it runs on the hashing threads, never holding up others.
    bool hashes_passwords = false;
    std::size_t max_body_bytes = kMaxRequestBodyBytes;
};

class Router {
  public:
    using Handler = std::function<Response(const Request&)>;

    void get(std::string_view pattern, Handler handler);
    void post(std::string_view pattern, Handler handler, RouteOptions options = {});
    void patch(std::string_view pattern, Handler handler, RouteOptions options = {});
    void del(std::string_view pattern, Handler handler);

    // The options of the route that takes this method and percent-decoded path; the
    // defaults when none does.
    RouteOptions options_for(std::string_view method, std::string_view path) const;
    // The largest body any route accepts.
    std::size_t max_body_bytes() const { return m_max_body_bytes; }

    // The answer of the handler for the request's method and path (HEAD uses GET's), with
    // req.path_params filled; nothing when no route matches.
    std::optional<Response> dispatch(Request& req) const;

  private:
    struct Segment {
        std::string text;
        bool is_param = false;
    };
    struct Route {
        std::string method;
        std::vector<Segment> segments;
        Handler handler;
        RouteOptions options;
    };

    void add(const char* method, std::string_view pattern, Handler handler,
             RouteOptions options = {});
    const Route* find(std::string_view method, std::string_view path,
                      std::vector<std::string>& params) const;
    static bool matches(const Route& route, std::string_view path,
                        std::vector<std::string>& params);

    std::vector<Route> m_routes;
    std::size_t m_max_body_bytes = kMaxRequestBodyBytes;
    std::set<std::string, std::less<>> m_methods_with_options;
};

} // namespace orvane::service
