// The demo market's newswire: headline lists, queries, and articles with their fall-backs.
#include "market_test_server.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace orvane::service::testing {
namespace {

// The text of an HTML fragment with its tags removed and its entities decoded.
std::string text_of(const std::string& html) {
    // Tags go before entities are decoded. In the other order an escaped &lt;p&gt; in the text
    // would turn into a tag and be removed.
    std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    // &amp; is decoded last. The text &amp;lt; must become &lt;, but decoding the ampersand first
    // would leave an entity that a later pass turns into a bare less-than sign.
    for (const auto& [entity, ch] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
        // The search resumes behind the character just put in, so a decoded ampersand is not read
        // again as the start of another entity: &amp;amp; becomes &amp; and stays so.
        for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, entity.size(), ch);
    }
    return text;
}

TEST(MarketNews, HeadlinesAreNewestFirstAndFromTheDemoSource) {
    MarketTestServer server;
    const auto reply = server.get("/api/news?q=stock%20market&limit=20");
    ASSERT_EQ(reply.status, 200);
    const auto& items = reply.body["items"];
    ASSERT_EQ(items.size(), 20u);
    std::set<std::string> uuids;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // The set drops duplicates, so its size equals the list's only if every uuid is different.
        uuids.insert(item["uuid"].get<std::string>());
        EXPECT_EQ(item["publisher"], "Orvane Demo Wire");
        EXPECT_FALSE(item["title"].get<std::string>().empty());
        EXPECT_TRUE(item["link"].get<std::string>().starts_with("https://"));
        EXPECT_LE(item["providerPublishTime"].get<std::int64_t>(), server.now());
        // Strictly newer, so two headlines with the same time fail.
        if (i > 0) {
            EXPECT_GT(items[i - 1]["providerPublishTime"], item["providerPublishTime"]);
        }
    }
    EXPECT_EQ(uuids.size(), items.size());
    EXPECT_GT(items[0]["providerPublishTime"].get<std::int64_t>(), server.now() - 3600);
    // Equal bodies show that leaving out both parameters means the same query and the limit of 20
    // used above.
    EXPECT_EQ(server.get("/api/news").body, reply.body); // the defaults
    EXPECT_EQ(server.get("/api/news?q=stock%20market&limit=8").body["items"].size(), 8u);
}

TEST(MarketNews, ASymbolOrNameQueryListsOnlyItsInstrument) {
    MarketTestServer server;
    // The symbol in either case and the company's name must all lead to the same instrument, and
    // no headline may be tagged with a second one.
    for (const char* query : {"AAPL", "aapl", "Apple"}) {
        SCOPED_TRACE(query);
        const auto items =
            server.get(std::string("/api/news?q=") + query + "&limit=10").body["items"];
        ASSERT_EQ(items.size(), 10u);
        for (const auto& item : items)
            EXPECT_EQ(item["relatedTickers"], nlohmann::json::array({"AAPL"}));
    }
    const auto items = server.get("/api/news?q=%5ETNX&limit=4").body["items"];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_NE(items[0]["title"].get<std::string>().find('%'),
              std::string::npos); // a yield in percent
    // The bytes FF and FE never occur in UTF-8. Such a query matches nothing and must still get a
    // list, not an error.
    EXPECT_EQ(server.get_raw("/api/news?q=%FF%FE&limit=4").body["items"], nlohmann::json::array());
}

TEST(MarketNews, RejectsBadLimits) {
    MarketTestServer server;
    // The values cover zero, a negative number, text and a number too large; each is refused and
    // not clamped to the nearest allowed one.
    for (const char* limit : {"0", "-5", "abc", "1000"}) {
        SCOPED_TRACE(limit);
        const auto reply = server.get(std::string("/api/news?q=x&limit=") + limit);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body["error"], "Invalid limit");
    }
}

TEST(MarketNews, ArticlesAreSafeMarkupOrOneOfTheTwoFallBacks) {
    MarketTestServer server;
    const auto items = server.get("/api/news?limit=40").body["items"];
    // Collects each kind of result seen, for the comparison at the end. That comparison needs all
    // three to occur among the 40 headlines, so a smaller limit could make it fail, and it also
    // fails on a reason not named there.
    std::set<std::string> outcomes;
    for (const auto& item : items) {
        const auto reply = server.get("/api/news/article/" + item["uuid"].get<std::string>());
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body["item"], item);
        const auto& article = reply.body["article"];
        // A story without text is still answered with status 200 and its headline; the reason
        // tells why, and contentHtml is absent, not empty.
        if (!article["ok"].get<bool>()) {
            outcomes.insert(article["reason"].get<std::string>());
            EXPECT_FALSE(article.contains("contentHtml"));
            continue;
        }
        outcomes.insert("ok");
        const std::string html = article["contentHtml"];
        // Only the plain formatting elements, without attributes.
        const std::regex any_tag("<[^>]*>");
        // regex_match must cover the whole tag, so <p> and </p> pass while <p class="x"> does not.
        const std::regex plain_tag("</?(p|h2|ul|li|blockquote)>");
        // The iterator refers to html and any_tag without copying them, so both must be named
        // objects that outlive the loop.
        for (std::sregex_iterator tag(html.begin(), html.end(), any_tag), end; tag != end; ++tag)
            EXPECT_TRUE(std::regex_match(tag->str(), plain_tag)) << tag->str();
        // The length counts the bytes of the readable text, without markup and with entities
        // decoded: S&amp;P counts as 3.
        EXPECT_EQ(article["length"].get<std::int64_t>(),
                  static_cast<std::int64_t>(text_of(html).size()));
    }
    EXPECT_EQ(outcomes, (std::set<std::string>{"ok", "fetch", "no_content"}));
}

TEST(MarketNews, ArticleTextIsEscaped) {
    MarketTestServer server;
    // A story about the S&P 500 names it with its ampersand, which must arrive escaped.
    const auto items = server.get("/api/news?q=%5EGSPC&limit=20").body["items"];
    // Without this flag the test would pass with nothing checked if every story in the list were a
    // fall-back.
    bool seen = false;
    for (const auto& item : items) {
        const auto article =
            server.get("/api/news/article/" + item["uuid"].get<std::string>()).body["article"];
        if (!article["ok"].get<bool>())
            continue;
        const std::string html = article["contentHtml"];
        EXPECT_NE(html.find("S&amp;P 500"), std::string::npos);
        // The escaped form does not contain this string, because its ampersand is followed by amp;
        // and not by P. One raw occurrence is therefore enough to fail.
        EXPECT_EQ(html.find("S&P"), std::string::npos);
        seen = true;
    }
    EXPECT_TRUE(seen);
}

TEST(MarketNews, UnknownOrUnpublishedArticlesAreNotFound) {
    MarketTestServer server;
    const std::string uuid = server.get("/api/news?limit=1").body["items"][0]["uuid"];
    std::string altered = uuid;
    // Changes one character to one it surely was not, and keeps the shape of a uuid, so the
    // request fails on lookup and not on form.
    altered[0] = altered[0] == 'a' ? 'b' : 'a';
    // Well-formed but unknown ids, malformed ones, a quoted SQL fragment and an overlong one all
    // get the same 404, so the answer does not tell a bad id from a missing story.
    const std::vector<std::string> paths{
        "/api/news/article/" + altered,
        "/api/news/article/00000000-0000-4000-8000-000000000000",
        "/api/news/article/not-a-uuid",
        "/api/news/article/%27%20OR%201%3D1",
        "/api/news/article/" + std::string(300, 'f'),
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        const auto reply = server.get_raw(path);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.body["error"], "Article not found");
    }
    // A story is not there before it is published, and stays the same once it is.
    server.set_now(server.now() - 3 * 3600);
    EXPECT_EQ(server.get("/api/news/article/" + uuid).status, 404);
    // Thirty days later the story has long left the top of the list but must still be found by its
    // uuid. Its body is then compared with the one served at the earlier time, so nothing in it
    // may depend on the clock.
    server.set_now(kWednesdayNyOpen + 30 * 86400);
    const auto later = server.get("/api/news/article/" + uuid);
    ASSERT_EQ(later.status, 200);
    server.set_now(kWednesdayNyOpen);
    EXPECT_EQ(server.get("/api/news/article/" + uuid).body, later.body);
}

} // namespace
} // namespace orvane::service::testing
