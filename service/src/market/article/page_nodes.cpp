/*
 * Decides which parts of a Gumbo tree are left out and gathers the text of the rest. plain_text
 * asks is_dropped at each element, so a dropped element takes its whole subtree with it. The text
 * of all nodes runs through append_collapsed into one string, which lets whitespace collapse
 * across node borders, and trimmed then clears the ends.
 */
#include "market/article/page_nodes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace orvane::service::market {
namespace {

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

// Compares whole words in lower case, never parts of words: "Top_Ad-slot" splits into top, ad and
// slot and matches, while "shadow" and "adBanner" do not.
bool names_furniture(const char* value) {
    if (!value)
        return false;
    std::string word;
    for (const char* at = value;; ++at) {
        const char ch = *at;
        // The closing null counts as a separator too, so the last word is tested before the loop
        // ends. Doubled separators give an empty word, which matches nothing.
        if (ch == '\0' || ch == ' ' || ch == '-' || ch == '_' || ch == '\t' || ch == '\n') {
            if (is_furniture_word(word))
                return true;
            word.clear();
            if (ch == '\0')
                return false;
        } else {
            // tolower is undefined for negative values, which bytes above 127 can be where char is
            // signed; hence the cast.
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
}

} // namespace

// Null means the attribute is absent. The pointer belongs to the parsed tree and must not be used
// after the tree is released.
const char* attribute(const GumboElement& element, const char* name) {
    const GumboAttribute* found = gumbo_get_attribute(&element.attributes, name);
    return found ? found->value : nullptr;
}

bool is_dropped(const GumboNode* node) {
    // Only element nodes may be read through v.element, so the other types are answered first:
    // comments are dropped, text is kept.
    if (node->type != GUMBO_NODE_ELEMENT)
        return node->type == GUMBO_NODE_COMMENT;
    const GumboElement& element = node->v.element;
    // The presence of hidden is enough, whatever its value, while aria-hidden below must be
    // exactly "true".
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
            // Looking at the end of out rather than at the previous character joins runs split
            // between calls: "a " followed by " b" gives "a b". Leading whitespace is lost while
            // out is empty.
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += ch;
        }
    }
}

// Strips only the space character, which is enough after append_collapsed. For "  ab " first is 2
// and the last match is 3, so two characters are kept.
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
            // Pushed last to first, so that the first child is popped first and the text comes out
            // in document order. Counting down to 1 keeps the unsigned index from wrapping when
            // there are no children.
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
        }
    }
    return trimmed(std::move(out));
}

} // namespace orvane::service::market
