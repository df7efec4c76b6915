/*
 * Turns one container of a parsed page into a small HTML body built from a fixed set of tags.
 * block() walks the tree and hands each element to the writer for its kind, while text found
 * between blocks gathers in m_loose until the next block, the end of a container or finish()
 * flushes it. Output draws on shared budgets: take_element() before a tag, take_text() before
 * text. Once either runs out, m_spent stops further output, while m_cut only records that
 * something was left out. finish() comes last, since it flushes, judges the length and moves the
 * body out.
 */
#include "market/article/body_writer.h"

#include "market/article/article_extractor.h"
#include "market/article/html_text.h"
#include "market/article/page_nodes.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace orvane::service::market {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool absolute_web_address(std::string_view href) {
    auto lower = std::string(href.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower.starts_with("https://") || lower.starts_with("http://");
}

// The node must be an element and i below its child count; neither is checked here.
const GumboNode* child_at(const GumboNode* node, unsigned i) {
    return static_cast<const GumboNode*>(node->v.element.children.data[i]);
}

} // namespace

BodyWriter::BodyWriter(const BodyLimits& limits) : m_limits(limits) {}

// With max_elements at 10, nine calls succeed and the tenth marks the body as spent and cut.
bool BodyWriter::take_element() {
    // One element stays in reserve for the closing "…".
    if (m_spent || m_elements + 1 >= m_limits.max_elements) {
        m_spent = m_cut = true;
        return false;
    }
    ++m_elements;
    return true;
}

std::string_view BodyWriter::take_text(std::string_view text) {
    if (m_spent)
        return {};
    // m_text_bytes never passes the limit, so the difference stays non-negative. The budget counts
    // bytes before escaping, so the HTML itself can be longer.
    const auto left = static_cast<std::size_t>(m_limits.max_text_bytes - m_text_bytes);
    if (text.size() > left) {
        std::size_t end = left;
        // Steps back to the start of a UTF-8 character, so that none is split. With 4 bytes left
        // for "abc€", byte 4 is inside the three-byte sign, so end drops to 3 and "abc" remains.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text = text.substr(0, end);
        m_spent = m_cut = true;
    }
    m_text_bytes += static_cast<std::int64_t>(text.size());
    m_length += utf8_length(text);
    return text;
}

bool BodyWriter::too_deep(int depth) {
    if (depth <= m_limits.max_depth)
        return false;
    // Only m_cut is set: this branch is skipped, but shallower siblings are still written.
    m_cut = true;
    return true;
}

void BodyWriter::block(const GumboNode* node, int depth) {
    if (m_spent || is_dropped(node) || too_deep(depth))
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
        return quote(node);
    case GUMBO_TAG_PRE:
        return preformatted(node);
    default:
        for (unsigned i = 0; i < element.children.length; ++i)
            block(child_at(node, i), depth + 1);
        // Loose text ends with its container, so text after it starts a new paragraph.
        flush_loose();
    }
}

ArticleContent BodyWriter::finish() {
    // The pending text must be written first, because it counts towards the minimum length.
    flush_loose();
    ArticleContent content;
    if (m_length < kMinArticleCharacters) {
        content.reason = "no_content";
        return content;
    }
    if (m_cut) {
        m_html += "<p>" + std::string(kEllipsis) + "</p>";
        // The ellipsis counts as one character, added after the length test so that it cannot lift
        // a short body over the minimum.
        m_length += 1;
    }
    content.ok = true;
    content.content_html = std::move(m_html);
    content.length = m_length;
    return content;
}

// Inline markup of a block: text, emphasis, links and line breaks.
void BodyWriter::inline_content(std::string& out, const GumboNode* node, int depth) {
    if (m_spent || is_dropped(node) || too_deep(depth))
        return;
    if (is_text(node)) {
        std::string collapsed;
        append_collapsed(collapsed, node->v.text.text);
        // The two pieces were collapsed separately, so "a " followed by " b" would otherwise give
        // two spaces.
        if (!out.empty() && out.back() == ' ' && collapsed.starts_with(' '))
            collapsed.erase(0, 1);
        // Cutting before escaping keeps an entity such as &amp; from being split.
        out += escape_html(take_text(collapsed));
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
        if (take_element())
            out += "<br>";
        return;
    case GUMBO_TAG_A:
        if (const char* href = attribute(element, "href"); href && absolute_web_address(href)) {
            tag = "a";
            open = "<a href=\"" + escape_html(href) + "\">";
        }
        break;
    // Other elements, such as span, lose their tag but their children are still written.
    default:
        break;
    }
    if (tag && !take_element())
        return;
    if (tag && open.empty())
        open = std::string("<") + tag + ">";
    out += open;
    for (unsigned i = 0; i < element.children.length; ++i)
        inline_content(out, child_at(node, i), depth + 1);
    // Written even when the budget ran out among the children, so every opened tag is closed.
    if (tag)
        out += std::string("</") + tag + ">";
}

void BodyWriter::wrapped(const char* tag, const GumboNode* node, int depth) {
    flush_loose();
    // The emptiness test comes first, so an empty block costs no element.
    if (plain_text(node).empty() || !take_element())
        return;
    std::string inner;
    for (unsigned i = 0; i < node->v.element.children.length; ++i)
        inline_content(inner, child_at(node, i), depth + 1);
    m_html += std::string("<") + tag + ">" + trimmed(std::move(inner)) + "</" + tag + ">";
}

void BodyWriter::list(const char* tag, const GumboNode* node, int depth) {
    flush_loose();
    if (!take_element())
        return;
    std::string items;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length && !m_spent; ++i) {
        const GumboNode* child = child_at(node, i);
        // take_element() stands last so that skipped children use up no budget; when it fails,
        // m_spent ends the loop.
        if (child->type != GUMBO_NODE_ELEMENT || child->v.element.tag != GUMBO_TAG_LI ||
            is_dropped(child) || plain_text(child).empty() || !take_element())
            continue;
        std::string inner;
        // The item itself sits at depth + 1, its children at depth + 2. A list nested in an item
        // is flattened into the item's text.
        for (unsigned j = 0; j < child->v.element.children.length; ++j)
            inline_content(inner, child_at(child, j), depth + 2);
        items += "<li>" + trimmed(std::move(inner)) + "</li>";
    }
    if (!items.empty())
        m_html += std::string("<") + tag + ">" + items + "</" + tag + ">";
}

void BodyWriter::quote(const GumboNode* node) {
    flush_loose();
    const std::string text = plain_text(node);
    // Two elements are taken, for the blockquote and the paragraph in it; markup inside the quote
    // is reduced to plain text.
    if (text.empty() || !take_element() || !take_element())
        return;
    m_html += "<blockquote><p>" + escape_html(take_text(text)) + "</p></blockquote>";
}

void BodyWriter::preformatted(const GumboNode* node) {
    flush_loose();
    std::string text;
    // An explicit stack replaces recursion, so no depth check is needed. Children are pushed last
    // to first and so come off in document order, and whitespace is kept as it stands.
    std::vector<const GumboNode*> stack{node};
    while (!stack.empty()) {
        const GumboNode* at = stack.back();
        stack.pop_back();
        if (is_text(at))
            text += at->v.text.text;
        else if (at->type == GUMBO_NODE_ELEMENT && !is_dropped(at))
            for (unsigned i = at->v.element.children.length; i > 0; --i)
                stack.push_back(child_at(at, i - 1));
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos || !take_element())
        return;
    m_html += "<pre>" + escape_html(take_text(text)) + "</pre>";
}

// Text straight inside a container, between blocks, becomes a paragraph of its own.
void BodyWriter::loose_text(std::string_view text) {
    append_collapsed(m_loose, text);
}

// Each block writer calls this before adding its own output, which keeps loose text in document
// order. Text shorter than kMinParagraphCharacters is discarded.
void BodyWriter::flush_loose() {
    std::string text = trimmed(std::move(m_loose));
    // A moved-from string has no guaranteed content, so it is cleared before more text is
    // appended.
    m_loose.clear();
    if (utf8_length(text) < kMinParagraphCharacters || !take_element())
        return;
    m_html += "<p>" + escape_html(take_text(text)) + "</p>";
}

} // namespace orvane::service::market
