// The HTTP allow-list as the interface meets it: which URLs are admitted and which are
// refused, with the service origin of a release build.
#include "http_allow_list.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// One URL as text and whether the list under test must admit it.
struct Case {
    const char* url;
    bool admitted;
};

// Parses each URL before asking the list, so a row marked false must be a well-formed URL that the
// list refuses, not one the parser rejects. A parse failure returns from this function and skips
// the remaining rows, but the calling test goes on.
void expect_cases(const HttpAllowList& list, std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
        auto url = parse_http_url(c.url);
        ASSERT_TRUE(url.ok()) << c.url << ": " << url.error().message;
        EXPECT_EQ(list.admits(url.value()), c.admitted) << c.url;
    }
}

TEST(HttpAllowList, ReleaseServiceOrigin) {
    const auto list = HttpAllowList::for_service_origin("https://api.orvane.app");
    expect_cases(list,
                 {
                     {"https://api.orvane.app/api/quote?symbols=%5EGSPC,CL%3DF", true},
                     {"https://api.orvane.app", true},
                     {"https://API.Orvane.APP/api/x", true},
                     {"HTTPS://api.orvane.app/", true},
                     {"https://api.orvane.app:443/api/x", true},
                     {"https://user:pw@api.orvane.app/x#frag", true},
                     {"https://api.orvane.app./x", false}, // trailing dot is another host name
                     {"https://www.api.orvane.app/x", false},
                     {"https://eu.api.orvane.app/x", false},
                     {"https://orvane.app/x", false},
                     {"http://api.orvane.app/x", false},
                     {"https://api.orvane.app:8443/x", false},
                     {"https://api.orvane.app:80/x", false},
                     {"https://api.orvane.app.evil.test/x", false},
                     {"http://localhost:3000/api/x", true},
                     {"http://LOCALHOST:3000/api/x", true},
                     {"http://localhost:3000", true},
                     {"http://127.0.0.1:3000/api/x", false},
                     {"http://[::1]:3000/api/x", false},
                     {"http://localhost/api/x", false},
                     {"http://localhost:3001/api/x", false},
                     {"http://localhost:80/api/x", false},
                     {"https://localhost:3000/api/x", false},
                     {"http://sub.localhost:3000/", false},
                 });
}

TEST(HttpAllowList, LocalServiceOriginIsTheDevelopmentPattern) {
    // The service origin is the same as the local one here, so the scheme and the exact host name
    // still decide: https and "localhost." are both refused.
    const auto list = HttpAllowList::for_service_origin("http://localhost:3000");
    expect_cases(list, {{"http://localhost:3000/api/search?q=nvda", true},
                        {"https://localhost:3000/", false},
                        {"http://localhost.:3000/", false}});
}

TEST(HttpAllowList, DenyPatternWins) {
    const UrlPattern service{"https", "api.orvane.app", std::nullopt, "/*"};
    const HttpAllowList list({service},
                             {UrlPattern{"https", "api.orvane.app", std::nullopt, "/admin/*"}});
    expect_cases(
        list, {{"https://api.orvane.app/api/x", true}, {"https://api.orvane.app/admin/x", false}});
}

TEST(HttpAllowList, AuthorityTricksDoNotReachAnAllowedHost) {
    // Each of these would be a bypass if the matched host differed from the one dialled.
    const auto list = HttpAllowList::for_service_origin("https://api.orvane.app");
    // In the first row all that precedes the @ is user information, so the host is evil.test. In
    // the third and fourth, # and ? end the authority, which leaves the allowed name in the
    // fragment or the query.
    expect_cases(list, {
                           {"https://api.orvane.app@evil.test/", false},
                           {"https://evil.test\\@api.orvane.app/", false},
                           {"https://evil.test#@api.orvane.app/", false},
                           {"https://evil.test?@api.orvane.app/", false},
                           {"https://api.orvane.app%2eevil.test/", false},
                       });
}

TEST(HttpAllowList, RejectsABadServiceOrigin) {
    // A scheme other than http or https, or an origin that carries a path, throws instead of
    // giving a list that matches something else.
    EXPECT_THROW(HttpAllowList::for_service_origin("ftp://x"), std::invalid_argument);
    EXPECT_THROW(HttpAllowList::for_service_origin("https://api.orvane.app/api"),
                 std::invalid_argument);
}

TEST(UrlPattern, GlobMatching) {
    EXPECT_TRUE(glob_matches("/*", "/"));
    EXPECT_TRUE(glob_matches("/*", "/a/b?c"));
    EXPECT_FALSE(glob_matches("/*", ""));
    EXPECT_TRUE(glob_matches("/a/*/c", "/a/b/b/c"));
    EXPECT_FALSE(glob_matches("/a/*/c", "/a/b/d"));
    EXPECT_TRUE(glob_matches("*", ""));
}

} // namespace
} // namespace orvane
