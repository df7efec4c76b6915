// Reading a publisher's page. Input: the page. Any page is answered, the body holds only the
// reader's markup, and the lean copy the parser gets stays within its bounds.
#include "fuzz_check.h"
#include "market/article/article_extractor.h"
#include "market/article/body_writer.h"
#include "market/article/lean_page.h"

#include <cctype>

#include <string>
#include <vector>

using namespace orvane::service::market;

namespace {

// Every '<' of the body opens or closes one of the elements the reader formats.
bool only_reader_markup(const std::string& html) {
    static const std::vector<std::string> kTags{
        "<p>",          "</p>",          "<h2>",  "</h2>",  "<h3>", "</h3>",
        "<ul>",         "</ul>",         "<ol>",  "</ol>",  "<li>", "</li>",
        "<blockquote>", "</blockquote>", "<pre>", "</pre>", "<em>", "</em>",
        "<strong>",     "</strong>",     "<br>",  "</a>"};
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        bool known = false;
        for (const auto& tag : kTags)
            known = known || html.compare(at, tag.size(), tag) == 0;
        if (html.compare(at, 9, "<a href=\"") == 0) { // the scheme in any case
            std::string scheme = html.substr(at + 9, 4);
            for (char& ch : scheme)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            known = known || scheme == "http";
        }
        if (!known)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto html = orvane::fuzz::as_text(data, size);
    const ArticleContent article = extract_article(html);
    if (article.ok) {
        FUZZ_CHECK(article.length >= kMinArticleCharacters);
        FUZZ_CHECK(only_reader_markup(article.content_html));
    } else {
        FUZZ_CHECK(article.reason == "no_content" && article.content_html.empty());
    }

    // The lean copy's estimate never lets the parser's stack pass its bound.
    const LeanPage page = make_lean_page(html);
    FUZZ_CHECK(!page.within || page.depth <= LeanPageLimits{}.max_depth);
    FUZZ_CHECK(page.html.size() <= LeanPageLimits{}.max_bytes + 16);
    return 0;
}
