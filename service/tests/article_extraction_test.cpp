// Reading the story out of publishers' pages: what is kept, what is dropped, and the pages
// that hold no story at all.
#include "market/article/article_extractor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace orvane::service::market {
namespace {

std::string fixture_page(const std::string& name) {
    std::ifstream file(std::string(ORVANE_SERVICE_SOURCE_DIR) + "/tests/fixtures/articles/" + name +
                       ".html");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool has(const std::string& html, const std::string& part) {
    return html.find(part) != std::string::npos;
}

TEST(ArticleExtraction, AWireStoryKeepsItsTextAndDropsThePageAroundIt) {
    const auto article = extract_article(fixture_page("wire-story"));
    ASSERT_TRUE(article.ok) << article.reason;
    const auto& html = article.content_html;
    for (const char* kept :
         {"<h2>Apple beats estimates as services grow</h2>", "<strong>$124.3 billion</strong>",
          "United States &amp; Europe", "<em>slipped</em>",
          "<a href=\"https://investor.example.com/q1\">full results</a>",
          "<h2>Services set a record</h2>", "<blockquote><p>&quot;We are pleased",
          "<ul><li>iPhone revenue: $69.1 billion</li>", "&lt;a sign of relief&gt;"})
        EXPECT_TRUE(has(html, kept)) << kept << "\n" << html;
    for (const char* dropped : {"ADVERTISEMENT", "Sponsored", "Share this story", "Markets</",
                                "trackRead", "dataLayer", "Related stories", "newsletter",
                                "Copyright", "img", "Revenue by segment", "/earlier-coverage"})
        EXPECT_FALSE(has(html, dropped)) << dropped << "\n" << html;
    EXPECT_TRUE(has(html, "earlier coverage")); // a relative link keeps its text only
    EXPECT_GT(article.length, kMinArticleCharacters);
    EXPECT_LT(article.length, static_cast<std::int64_t>(html.size()));
}

TEST(ArticleExtraction, ABlogWithoutArticleElementFindsThePostAndSkipsComments) {
    const auto article = extract_article(fixture_page("blog-post"));
    ASSERT_TRUE(article.ok) << article.reason;
    EXPECT_TRUE(has(article.content_html, "<h3>Why index funds keep winning</h3>"));
    EXPECT_TRUE(has(article.content_html, "<pre>fee drag = 1.0% a year\nafter 20 years"));
    EXPECT_TRUE(has(article.content_html, "<ol><li>Keep costs low.</li>"));
    EXPECT_FALSE(has(article.content_html, "Great post"));
    EXPECT_FALSE(has(article.content_html, "About this blog"));
}

TEST(ArticleExtraction, PagesWithoutAReadableStoryHaveNoContent) {
    const std::vector<std::pair<std::string, std::string>> pages{
        {"paywall stub", fixture_page("paywall")},
        {"index page", fixture_page("no-article")},
        {"empty", ""},
        {"not html", std::string("\x89PNG\r\n\x1a\n\0\0\0", 12)},
        {"text in scripts only",
         "<html><body><script>" + std::string(5000, 'x') + "</script></body></html>"},
    };
    for (const auto& [name, html] : pages) {
        SCOPED_TRACE(name);
        const auto article = extract_article(html);
        EXPECT_FALSE(article.ok);
        EXPECT_EQ(article.reason, "no_content");
        EXPECT_TRUE(article.content_html.empty());
    }
}

TEST(ArticleExtraction, MarkupInTheSourceNeverReachesTheBody) {
    const std::string sentence = "A sentence long enough to count as a paragraph of the story. ";
    std::string body;
    for (int i = 0; i < 8; ++i)
        body += "<p>" + sentence + "</p>";
    const auto article = extract_article(
        "<article>" + body +
        "<p onclick=\"steal()\">Click <a href=\"javascript:steal()\">here</a> or "
        "<a href=\"https://x.example/?a=1&b=&quot;2\" onmouseover=\"x\">there</a> "
        "<img src=x onerror=alert(1)> <iframe src=\"https://evil.example\"></iframe>"
        "<span style=\"color:red\">&lt;script&gt;alert(1)&lt;/script&gt;</span></p></article>");
    ASSERT_TRUE(article.ok);
    const auto& html = article.content_html;
    for (const char* absent : {"onclick", "javascript:", "onmouseover", "onerror", "<img",
                               "<iframe", "style=", "<script", "<span"})
        EXPECT_FALSE(has(html, absent)) << absent << "\n" << html;
    EXPECT_TRUE(has(html, "<a href=\"https://x.example/?a=1&amp;b=&quot;2\">there</a>"));
    EXPECT_TRUE(has(html, "&lt;script&gt;alert(1)&lt;/script&gt;"));
}

TEST(ArticleExtraction, DeeplyNestedPagesAreRefusedBeforeParsing) {
    const std::string story =
        "<p>" + std::string(400, 'w') + "</p><script>if (a < b) { x = '<div>'; }</script>";
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<div>";
    EXPECT_EQ(extract_article(deep + story).reason, "no_content");
    // Left-open paragraphs and list items do not nest, nor do tags inside scripts.
    std::string flat = "<article>";
    for (int i = 0; i < 5000; ++i)
        flat += "<p>" + std::string(40, 'x') + "<li>item";
    EXPECT_TRUE(extract_article(flat + story).ok);
}

} // namespace
} // namespace orvane::service::market
