// Reading a publisher's page. Input: the page. The body holds only the reader's markup, stays
// within its bounds, and the page's estimated depth is never far below the depth of the tree
// the parser builds from it.
#include "fuzz_check.h"
#include "market/article/article_extractor.h"
#include "market/article/body_writer.h"
#include "market/article/lean_page.h"
#include "market/article/parse_arena.h"

#include <gumbo.h>

#include <cctype>

#include <string>
#include <utility>
#include <vector>

using namespace orvane::service::market;

namespace {

int tree_depth(const GumboNode* root) {
    int deepest = 0;
    std::vector<std::pair<const GumboNode*, int>> stack{{root, 1}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        deepest = std::max(deepest, depth);
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            stack.emplace_back(static_cast<const GumboNode*>(children.data[i]), depth + 1);
    }
    return deepest;
}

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

    const LeanPage page = make_lean_page(html);
    if (!page.within)
        return 0;
    ParseArena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::release;
    options.userdata = &arena;
    options.max_errors = 0;
    const GumboOutput* output =
        gumbo_parse_with_options(&options, page.html.data(), page.html.size());
    // Implied elements the estimate leaves out (table bodies and rows, head) cost a few levels
    // per table at most; an estimate that falls further behind would let depth grow unbounded.
    const int depth = tree_depth(output->root);
    if (depth > 2 * page.depth + 8) {
        std::fprintf(stderr, "tree depth %d, estimate %d\n", depth, page.depth);
        FUZZ_CHECK(depth <= 2 * page.depth + 8);
    }
    return 0;
}
