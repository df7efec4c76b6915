#pragma once
// Routes by method and path pattern to handlers that fill an httplib::Request/Response pair,
// the request and answer types every handler of the service is written against. Patterns are
// regular expressions matched against the whole percent-decoded path, tried in the order
// they were registered.
// Thread rule: register everything before serving; dispatch() is then safe from any thread.
#include <httplib.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace orvane::service {

class Router {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);
    void Delete(const std::string& pattern, Handler handler);

    // Runs the handler of the request's method and path (HEAD uses GET's). Fills
    // req.matches. False when no route matches; the answer is then untouched.
    bool dispatch(httplib::Request& req, httplib::Response& res) const;

  private:
    struct Route {
        std::string method;
        std::regex pattern;
        // The pattern itself when it holds no regular-expression syntax: compared directly.
        std::optional<std::string> literal;
        Handler handler;
    };

    void add(const char* method, const std::string& pattern, Handler handler);

    std::vector<Route> m_routes;
};

} // namespace orvane::service
