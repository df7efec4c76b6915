#include "market/article/article_extractor.h"

#include "market/article/body_writer.h"
#include "market/article/html_text.h"
#include "market/article/lean_page.h"
#include "market/article/page_nodes.h"
#include "market/article/parse_arena.h"

#include <gumbo.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane::service::market {
namespace {

constexpr int kMaxTreeDepth = 1024;

// Scores each container by the paragraph text directly inside it (and half of that for its
// parent); the best container is taken to be the story.
const GumboNode* story_container(const GumboNode* root) {
    std::unordered_map<const GumboNode*, std::int64_t> scores;
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT || is_dropped(node))
            continue;
        const GumboElement& element = node->v.element;
        if (element.tag == GUMBO_TAG_P || element.tag == GUMBO_TAG_PRE) {
            const std::int64_t length = utf8_length(plain_text(node));
            if (length >= kMinParagraphCharacters && node->parent) {
                scores[node->parent] += length;
                if (node->parent->parent)
                    scores[node->parent->parent] += length / 2;
            }
            continue;
        }
        for (unsigned i = 0; i < element.children.length; ++i)
            stack.push_back(static_cast<const GumboNode*>(element.children.data[i]));
    }
    const GumboNode* best = nullptr;
    std::int64_t best_score = 0;
    for (const auto& [node, score] : scores)
        if (score > best_score) {
            best = node;
            best_score = score;
        }
    return best;
}

// How deep the parsed tree nests, without recursion. The adoption of misnested formatting
// elements moves whole subtrees one level down, so a tree can nest deeper than the parser's
// stack of open elements (which the lean copy's estimate bounds) ever was.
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

} // namespace

ArticleContent extract_article(std::string_view html) {
    ArticleContent none;
    none.reason = "no_content";
    const LeanPage page = make_lean_page(html);
    if (!page.within)
        return none;
    // The arena holds the whole tree and is released in one go (see parse_arena.h), so Gumbo's
    // own release is never called.
    ParseArena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::release;
    options.userdata = &arena;
    options.max_errors = 0; // each recorded error copies the open elements
    const GumboOutput* output =
        gumbo_parse_with_options(&options, page.html.data(), page.html.size());
    if (!output || tree_depth(output->root) > kMaxTreeDepth)
        return none;
    const GumboNode* container = story_container(output->root);
    if (!container)
        return none;
    BodyWriter writer;
    writer.block(container, 0);
    if (page.cut)
        writer.mark_cut();
    return writer.finish();
}

} // namespace orvane::service::market
