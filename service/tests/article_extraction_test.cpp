// Reading the story out of publishers' pages: what is kept, what is dropped, and the pages
// that hold no story at all.
#include "market/article/article_extractor.h"
#include "market/article/extraction_thread.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace orvane::service::market {
namespace {

// A file that cannot be opened gives an empty string and no error, which the extractor then treats
// as a page without a story.
std::string fixture_page(const std::string& name) {
    std::ifstream file(std::string(ORVANE_SERVICE_SOURCE_DIR) + "/tests/fixtures/articles/" + name +
                       ".html");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A plain substring search over the output, so a needle such as "img" matches in text as well as
// in a tag.
bool has(const std::string& html, const std::string& part) {
    return html.find(part) != std::string::npos;
}

// The kept pieces include markup and escaped characters together, so they check the output's exact
// form and not only that the words survived.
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
    // The length counts characters of text while size() counts bytes with tags and entities, so
    // the first must be the smaller.
    EXPECT_LT(article.length, static_cast<std::int64_t>(html.size()));
}

// Covers a page where the story has to be found without an article element, and where line breaks
// inside preformatted text must be preserved.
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
    // The PNG bytes are given with an explicit length because a string built from the pointer
    // alone would stop at the first NUL. The script case has 5000 characters, so it is refused for
    // holding no readable text and not for being short.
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
    // Eight repeats give the page enough plain text to pass as a story, so the hostile last
    // paragraph is really processed and not dropped with the page.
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
    // The needles start with '<' where a tag is meant, so the escaped "&lt;script&gt;" that must
    // remain as text does not trip them.
    for (const char* absent : {"onclick", "javascript:", "onmouseover", "onerror", "<img",
                               "<iframe", "style=", "<script", "<span"})
        EXPECT_FALSE(has(html, absent)) << absent << "\n" << html;
    // Attribute values are decoded and escaped anew: the bare & becomes &amp;, and &quot; turns
    // into a quote and back, so it cannot end the attribute.
    EXPECT_TRUE(has(html, "<a href=\"https://x.example/?a=1&amp;b=&quot;2\">there</a>"));
    EXPECT_TRUE(has(html, "&lt;script&gt;alert(1)&lt;/script&gt;"));
}

// The same story text follows both prefixes, so only the nesting decides. Its script holds a lone
// '<' and a quoted <div>, which must not count as open elements.
TEST(ArticleExtraction, DeeplyNestedPagesAreRefusedBeforeParsing) {
    const std::string story =
        "<p>" + std::string(400, 'w') + "</p><script>if (a < b) { x = '<div>'; }</script>";
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<div>";
    EXPECT_EQ(extract_article(deep + story).reason, "no_content");
    // Left-open paragraphs and list items do not nest, nor do tags inside scripts.
    std::string flat = "<article>";
    // HTML closes an open paragraph or list item when the next one starts, so 5000 unclosed pairs
    // stay shallow.
    for (int i = 0; i < 5000; ++i)
        flat += "<p>" + std::string(40, 'x') + "<li>item";
    EXPECT_TRUE(extract_article(flat + story).ok);
}

} // namespace
} // namespace orvane::service::market

namespace orvane::service::market {
namespace {

// Each paragraph has at least 46 characters, so the ten used by most callers give about 460
// characters of text.
std::string story_paragraphs(int count) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body += "<p>Paragraph " + std::to_string(i) + " of a story long enough to be read.</p>";
    return body;
}

std::string times(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Shapes that the parser nests deeper than a count of tags suggests: it ignores the slash of
// <div/>, stray end tags close nothing, "<!-->" is a whole comment, a '>' inside a quoted
// attribute value ends nothing, and </form> leaves what the form holds open. Parsed, each made
// the parser's time grow with the square of its depth and its recursive release overflow the
// stack.
TEST(ArticleExtraction, PagesThatNestDeeplyInAnyShapeAreRefused) {
    // Readable by itself, as the shallow cases below show, so a refusal can only come from what is
    // put before it.
    const std::string story = "<article>" + story_paragraphs(10) + "</article>";
    // Several shapes look balanced to a simple scan. Ending a tag at its first '>' makes <div
    // title="></div>"> an open and a close, though it only opens; and taking "<!-->" as an
    // unfinished comment hides every <div> up to the final "-->".
    const std::vector<std::pair<const char*, std::string>> pages{
        {"<div>", times("<div>", 100'000)},
        {"<div/>", times("<div/>", 100'000)},
        {"</b><div>", times("</b><div>", 100'000)},
        {"<!--><div>", times("<!--><div>", 100'000) + "-->"},
        {"quoted end tags", times("<div title=\"></div>\">", 100'000)},
        {"</form>", times("<form><div></form>", 100'000)},
        {"svg left by <div/>", "<svg>" + times("<div/>", 100'000)},
        {"reopened formatting", times("<p><b><i><u><s>x</p>", 100'000)},
    };
    for (const auto& [name, deep] : pages) {
        SCOPED_TRACE(name);
        // The reason is the same as for a page without a story, so callers cannot tell the two
        // apart.
        EXPECT_EQ(extract_article(deep + story).reason, "no_content");
    }
    // What only looks deep is read: self-closed SVG shapes, closed elements, comments.
    for (const std::string& shallow :
         {"<svg>" + times("<path d=\"M0 0\"/>", 5'000) + "</svg>",
          times("<div><span>a</span></div>", 5'000), times("<!-- <div> -->", 5'000),
          times("<p><b>x</b></p>", 5'000)}) {
        // Only the first 40 characters are printed on failure, as these pages run to many
        // thousands.
        EXPECT_TRUE(extract_article(shallow + story).ok) << shallow.substr(0, 40);
    }
}

// Gumbo loses the text of a doctype inside <noscript>; extraction must not.
TEST(ArticleExtraction, RepeatedExtractionKeepsTheHeapFlat) {
    const std::string page = "<noscript><!doctype " + std::string(100'000, 'x') +
                             "><!doctype y></noscript><article>" + story_paragraphs(10) +
                             "</article>";
    (void)extract_article(page);
    // The extraction before this line lets one-time allocations happen first, so the baseline
    // holds only what stays in use between runs.
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(extract_article(page).ok);
    // One lost doctype is about 100,000 bytes, so 100 runs would add some 10,000,000, far beyond
    // the 1 MiB allowed for ordinary variation.
    EXPECT_LT(mallinfo2().uordblks, before + 1024 * 1024); // a leak would be ~10 MB
}

TEST(ArticleExtraction, TheBodyIsBoundedAndEndsWithAnEllipsisWhenCut) {
    const std::string ellipsis = "<p>\u2026</p>";
    struct Case {
        const char* name;
        std::string page;
    };
    const std::string long_text(400'000, 'w');
    // The pages are oversized in different ways: 6,000 paragraphs against 5,000 elements, 400,000
    // characters against about 200,000, and text under 40 nested divs. Each must still give a
    // story, cut short and not refused.
    const Case cases[] = {
        {"elements", "<article>" + story_paragraphs(6'000) + "</article>"},
        {"text", "<article><p>" + long_text + "</p>" + story_paragraphs(10) + "</article>"},
        {"depth", "<article>" + story_paragraphs(10) + times("<div>", 40) +
                      "<p>Too deep to be read, far below the story itself.</p></article>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto article = extract_article(c.page);
        ASSERT_TRUE(article.ok);
        const auto& html = article.content_html;
        EXPECT_TRUE(html.ends_with(ellipsis)) << html.substr(html.size() - 100);
        std::int64_t elements = 0;
        // Counts each '<' that does not begin an end tag. This works because a '<' in the story's
        // text is written as &lt;, so the ones left all belong to tags.
        for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1))
            elements += html[at + 1] != '/';
        EXPECT_LE(elements, 5'000);
        // One above 200,000, which leaves room for the single character of the ellipsis.
        EXPECT_LE(article.length, 200'001);
        EXPECT_EQ(html.find("Too deep"), std::string::npos);
    }
    // The counterpart: a story within the bounds must not end in the ellipsis, or readers would
    // take it for a cut one.
    const auto whole = extract_article("<article>" + story_paragraphs(100) + "</article>");
    EXPECT_FALSE(whole.content_html.ends_with(ellipsis));
}

TEST(ArticleExtraction, TheExtractionThreadAnswersByItsDeadline) {
    const std::string page = "<article>" + story_paragraphs(10) + "</article>";
    const auto now = std::chrono::steady_clock::now();
    EXPECT_TRUE(extract_article_until(page, now + std::chrono::seconds(10)).ok);
    // The deadline has already passed, so the page that was just read successfully now yields
    // no_content: running out of time is reported like a missing story.
    EXPECT_EQ(extract_article_until(page, now).reason, "no_content");
}

} // namespace
} // namespace orvane::service::market
