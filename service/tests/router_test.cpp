// The router's matching of decoded paths against segment patterns, and the request's
// query as handlers read it.
#include "http/reply.h"
#include "http/router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::service {
namespace {

// What one dispatch led to, in a form the table below can compare field by field.
struct Dispatched {
    std::string route; // empty: no route matched
    std::vector<std::string> params;
};

// Each handler made by named() answers with its own name, so the body tells which route ran. The
// parameters are read from req afterwards, since the router leaves them in the request.
Dispatched dispatch(const Router& router, std::string method, std::string path) {
    Request req;
    req.method = std::move(method);
    req.path = std::move(path);
    const auto res = router.dispatch(req);
    if (!res)
        return {};
    return {std::string(res->body_text()), req.path_params};
}

// The handler keeps only the pointer, so the name must outlive the router; string literals do.
Router::Handler named(const char* name) {
    return [name](const Request&) { return Response(200, std::string(name), "text/plain"); };
}

TEST(Router, PathsMatchTheirSegmentsInTheOrderRoutesWereRegistered) {
    Router router;
    // Must come before the {symbol} route, which would also match "batch": the first registered
    // match wins.
    router.get("/api/quote/batch", named("batch"));
    router.get("/api/quote/{symbol}/chart", named("chart"));
    router.get("/api/quote/{symbol}", named("quote"));
    router.post("/api/quote/{symbol}", named("post quote"));
    router.del("/api/watchlist/items", named("delete item"));
    router.get("/api/news/article/{uuid}", named("article"));

    const std::string long_symbol(8000, 'A');
    struct Case {
        const char* method;
        std::string path;
        Dispatched expected;
    };
    // HEAD is served by the GET route. Otherwise the method must fit: GET on the watchlist path
    // finds only a DELETE route and so matches nothing, as does PUT on a quote. An empty
    // Dispatched stands for no match.
    const Case cases[] = {
        {"GET", "/api/quote/batch", {"batch", {}}},
        {"GET", "/api/quote/^GSPC", {"quote", {"^GSPC"}}},
        {"HEAD", "/api/quote/CL=F", {"quote", {"CL=F"}}},
        {"POST", "/api/quote/AAPL", {"post quote", {"AAPL"}}},
        {"GET", "/api/quote/AAPL/chart", {"chart", {"AAPL"}}},
        {"GET", "/api/quote/batch/chart", {"chart", {"batch"}}},
        {"GET", "/api/quote/" + long_symbol, {"quote", {long_symbol}}},
        {"GET", "/api/news/article/a b", {"article", {"a b"}}},
        {"DELETE", "/api/watchlist/items", {"delete item", {}}},
        // A parameter takes exactly one non-empty segment; literals match whole segments.
        {"GET", "/api/quote/", {}},
        {"GET", "/api/quote//chart", {}},
        {"GET", "/api/quote/AAPL/", {}},
        {"GET", "/api/quote/A/B", {}},
        {"GET", "/api/quote/AAPL/chart/x", {}},
        {"GET", "/api/quotes/AAPL", {}},
        {"GET", "api/quote/AAPL", {}},
        {"GET", "", {}},
        {"GET", "/api/watchlist/items", {}},
        {"PUT", "/api/quote/AAPL", {}},
    };
    for (const auto& c : cases) {
        const auto got = dispatch(router, c.method, c.path);
        // The path is cut to 40 characters to keep the 8000-letter symbol out of a failure
        // message.
        EXPECT_EQ(got.route, c.expected.route) << c.method << ' ' << c.path.substr(0, 40);
        EXPECT_EQ(got.params, c.expected.params) << c.method << ' ' << c.path.substr(0, 40);
    }
}

TEST(RequestQuery, PiecesAreDecodedAndTheFirstOfANameIsItsValue) {
    const auto query = parse_query("symbols=CL%3DF,%5EGSPC&q=a+b%20c&flag&=x&&q=second&bad=%zz%4");
    // Pieces keep their order, and a repeated name is kept twice. Both '+' and %20 become a space,
    // "flag" without '=' gets an empty value, the nameless "=x" and the empty piece between "&&"
    // are dropped, and the malformed escapes in "%zz%4" stay as they are.
    const QueryParams expected{
        {"symbols", "CL=F,^GSPC"}, {"q", "a b c"}, {"flag", ""}, {"q", "second"}, {"bad", "%zz%4"}};
    EXPECT_EQ(query, expected);
    Request req;
    req.query = query;
    // q occurs twice, as "a b c" and "second"; the first one counts.
    EXPECT_EQ(req.query_or("q", "none"), "a b c");
    EXPECT_EQ(req.query_or("missing", "none"), "none");
    // A name without a value is present and empty, which differs from a missing one. The ASSERT
    // also guards the dereference below.
    ASSERT_TRUE(req.query_value("flag"));
    EXPECT_EQ(*req.query_value("flag"), "");
    // In a path '+' is a plus.
    EXPECT_EQ(percent_decode("/api/quote/A+B%2FC%", false), "/api/quote/A+B/C%");
}

} // namespace
} // namespace orvane::service
