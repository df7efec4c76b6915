#include "market/article/article_extractor.h"

#include "market/article/html_text.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane::service::market {
namespace {

// The HTML parser's work grows with the square of the nesting depth, and it frees its tree
// recursively: pages nested deeper than this (none that people write) are not parsed.
constexpr int kMaxNesting = 2000;
constexpr std::int64_t kMinParagraphCharacters = 25;

// Elements that never hold others open: void ones, and ones whose end tag may be left out.
bool never_nests(std::string_view name) {
    static constexpr std::array<std::string_view, 28> kNames{
        "area",  "base", "br",    "col",    "embed",  "hr",       "img",
        "input", "link", "meta",  "source", "track",  "wbr",      "param",
        "p",     "li",   "dt",    "dd",     "option", "optgroup", "tr",
        "td",    "th",   "thead", "tbody",  "tfoot",  "colgroup", "caption"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// An upper estimate of how deep the page's elements nest, from its tags alone (scripts,
// styles and comments skipped); stops counting past the limit.
bool nesting_within(std::string_view html, int limit) {
    int depth = 0;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        if (html.substr(at, 4) == "<!--") {
            at = html.find("-->", at + 4);
            if (at == std::string_view::npos)
                break;
            continue;
        }
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        std::size_t end = at + (closing ? 2 : 1);
        std::string name;
        while (end < html.size() && std::isalnum(static_cast<unsigned char>(html[end])))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[end++])));
        const std::size_t close = html.find('>', end);
        if (name.empty() || close == std::string_view::npos) {
            at = end;
            continue;
        }
        at = close + 1;
        if (never_nests(name))
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
        } else if (html[close - 1] != '/') {
            if (++depth > limit)
                return false;
            if (name == "script" || name == "style") { // raw text up to the end tag
                const auto ends = html.find("</" + name, at);
                at = ends == std::string_view::npos ? html.size() : ends;
            }
        }
    }
    return true;
}

bool is_dropped_tag(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_HEAD:
        return true;
    default:
        return false;
    }
}

// Words of class and id names that mark page furniture rather than the story.
bool is_furniture_word(std::string_view word) {
    static constexpr std::array<std::string_view, 24> kWords{
        "ad",       "ads",     "advert",     "advertisement", "sponsor", "sponsored",
        "promo",    "related", "newsletter", "subscribe",     "paywall", "share",
        "social",   "comment", "comments",   "cookie",        "banner",  "recirc",
        "outbrain", "taboola", "sidebar",    "breadcrumb",    "popup",   "modal"};
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

const char* attribute(const GumboElement& element, const char* name) {
    const GumboAttribute* found = gumbo_get_attribute(&element.attributes, name);
    return found ? found->value : nullptr;
}

bool names_furniture(const char* value) {
    if (!value)
        return false;
    std::string word;
    for (const char* at = value;; ++at) {
        const char ch = *at;
        if (ch == '\0' || ch == ' ' || ch == '-' || ch == '_' || ch == '\t' || ch == '\n') {
            if (is_furniture_word(word))
                return true;
            word.clear();
            if (ch == '\0')
                return false;
        } else {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
}

bool is_dropped(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT)
        return node->type == GUMBO_NODE_COMMENT;
    const GumboElement& element = node->v.element;
    if (is_dropped_tag(element.tag) || attribute(element, "hidden"))
        return true;
    const char* aria_hidden = attribute(element, "aria-hidden");
    if (aria_hidden && std::string_view(aria_hidden) == "true")
        return true;
    return names_furniture(attribute(element, "class")) ||
           names_furniture(attribute(element, "id"));
}

bool is_text(const GumboNode* node) {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA ||
           node->type == GUMBO_NODE_WHITESPACE;
}

// Whitespace runs become one space.
void append_collapsed(std::string& out, std::string_view text) {
    for (const char ch : text) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += ch;
        }
    }
}

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The plain text under a node, without its dropped parts (iterative: pages nest deeply).
std::string plain_text(const GumboNode* root) {
    std::string out;
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (is_text(node)) {
            append_collapsed(out, node->v.text.text);
        } else if (node->type == GUMBO_NODE_ELEMENT && !is_dropped(node)) {
            const GumboVector& children = node->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
        }
    }
    return trimmed(std::move(out));
}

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

bool absolute_web_address(std::string_view href) {
    auto lower = std::string(href.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower.starts_with("https://") || lower.starts_with("http://");
}

// Writes the kept markup of a story container.
class BodyWriter {
  public:
    void block(const GumboNode* node, int depth) {
        if (depth > kMaxDepth || is_dropped(node))
            return;
        if (is_text(node)) {
            loose_text(node->v.text.text);
            return;
        }
        if (node->type != GUMBO_NODE_ELEMENT)
            return;
        const GumboElement& element = node->v.element;
        switch (element.tag) {
        case GUMBO_TAG_P:
            return wrapped("p", node, depth);
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
            return wrapped("h2", node, depth);
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
            return wrapped("h3", node, depth);
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
            return list(element.tag == GUMBO_TAG_UL ? "ul" : "ol", node, depth);
        case GUMBO_TAG_BLOCKQUOTE:
            return quote(node, depth);
        case GUMBO_TAG_PRE:
            return preformatted(node);
        default:
            for (unsigned i = 0; i < element.children.length; ++i)
                block(static_cast<const GumboNode*>(element.children.data[i]), depth + 1);
            flush_loose();
        }
    }

    ArticleContent finish() {
        flush_loose();
        ArticleContent content;
        if (m_length < kMinArticleCharacters) {
            content.reason = "no_content";
            return content;
        }
        content.ok = true;
        content.content_html = std::move(m_html);
        content.length = m_length;
        return content;
    }

  private:
    static constexpr int kMaxDepth = 200;

    // Inline markup of a block: text, emphasis, links and line breaks.
    void inline_content(std::string& out, const GumboNode* node, int depth) {
        if (depth > kMaxDepth || is_dropped(node))
            return;
        if (is_text(node)) {
            append_collapsed(out, escape_html(node->v.text.text));
            return;
        }
        if (node->type != GUMBO_NODE_ELEMENT)
            return;
        const GumboElement& element = node->v.element;
        const char* tag = nullptr;
        std::string open;
        switch (element.tag) {
        case GUMBO_TAG_EM:
        case GUMBO_TAG_I:
            tag = "em";
            break;
        case GUMBO_TAG_STRONG:
        case GUMBO_TAG_B:
            tag = "strong";
            break;
        case GUMBO_TAG_BR:
            out += "<br>";
            return;
        case GUMBO_TAG_A:
            if (const char* href = attribute(element, "href"); href && absolute_web_address(href)) {
                tag = "a";
                open = "<a href=\"" + escape_html(href) + "\">";
            }
            break;
        default:
            break;
        }
        if (tag && open.empty())
            open = std::string("<") + tag + ">";
        out += open;
        for (unsigned i = 0; i < element.children.length; ++i)
            inline_content(out, static_cast<const GumboNode*>(element.children.data[i]), depth + 1);
        if (tag)
            out += std::string("</") + tag + ">";
    }

    void wrapped(const char* tag, const GumboNode* node, int depth) {
        flush_loose();
        const std::string text = plain_text(node);
        if (text.empty())
            return;
        std::string inner;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            inline_content(inner, static_cast<const GumboNode*>(children.data[i]), depth + 1);
        m_html += std::string("<") + tag + ">" + trimmed(std::move(inner)) + "</" + tag + ">";
        m_length += utf8_length(text);
    }

    void list(const char* tag, const GumboNode* node, int depth) {
        flush_loose();
        std::string items;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag != GUMBO_TAG_LI ||
                is_dropped(child))
                continue;
            const std::string text = plain_text(child);
            if (text.empty())
                continue;
            std::string inner;
            for (unsigned j = 0; j < child->v.element.children.length; ++j)
                inline_content(inner,
                               static_cast<const GumboNode*>(child->v.element.children.data[j]),
                               depth + 2);
            items += "<li>" + trimmed(std::move(inner)) + "</li>";
            m_length += utf8_length(text);
        }
        if (!items.empty())
            m_html += std::string("<") + tag + ">" + items + "</" + tag + ">";
    }

    void quote(const GumboNode* node, int depth) {
        flush_loose();
        const std::string text = plain_text(node);
        if (text.empty())
            return;
        m_html += "<blockquote><p>" + escape_html(text) + "</p></blockquote>";
        m_length += utf8_length(text);
        (void)depth;
    }

    void preformatted(const GumboNode* node) {
        flush_loose();
        std::string text;
        std::vector<const GumboNode*> stack{node};
        while (!stack.empty()) {
            const GumboNode* at = stack.back();
            stack.pop_back();
            if (is_text(at))
                text += at->v.text.text;
            else if (at->type == GUMBO_NODE_ELEMENT && !is_dropped(at))
                for (unsigned i = at->v.element.children.length; i > 0; --i)
                    stack.push_back(
                        static_cast<const GumboNode*>(at->v.element.children.data[i - 1]));
        }
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            return;
        m_html += "<pre>" + escape_html(text) + "</pre>";
        m_length += utf8_length(text);
    }

    // Text straight inside a container, between blocks, becomes a paragraph of its own.
    void loose_text(std::string_view text) { append_collapsed(m_loose, text); }
    void flush_loose() {
        std::string text = trimmed(std::move(m_loose));
        m_loose.clear();
        if (utf8_length(text) < kMinParagraphCharacters)
            return;
        m_html += "<p>" + escape_html(text) + "</p>";
        m_length += utf8_length(text);
    }

    std::string m_html;
    std::string m_loose;
    std::int64_t m_length = 0;
};

} // namespace

ArticleContent extract_article(std::string_view html) {
    ArticleContent none;
    none.reason = "no_content";
    if (!nesting_within(html, kMaxNesting))
        return none;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // each recorded error copies the open elements
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    if (!output)
        return none;
    ArticleContent result = none;
    if (const GumboNode* container = story_container(output->root)) {
        BodyWriter writer;
        writer.block(container, 0);
        result = writer.finish();
    }
    gumbo_destroy_output(&options, output);
    return result;
}

} // namespace orvane::service::market
