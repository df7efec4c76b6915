#include "market/article/lean_page.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane::service::market {
namespace {

using Names = std::initializer_list<std::string_view>;

bool among(std::string_view name, Names names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_space(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f';
}

bool is_alpha(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

char lower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

enum Kind : unsigned {
    kVoid = 1,
    kFormatting = 2,
    kSpecial = 4,
    kClosesP = 8,
    kBreaksOut = 16,
    kRawText = 32,
};

// What the tree builder makes of each element name it treats apart: one look-up per tag.
unsigned kinds(std::string_view name) {
    // Never destroyed: an extraction past its deadline may still run while the process exits.
    static const auto& kKinds = *[] {
        auto* table = new std::unordered_map<std::string_view, unsigned>;
        const auto add = [&](unsigned kind, Names names) {
            for (const auto each : names)
                (*table)[each] |= kind;
        };
        add(kVoid,
            {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
             "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
        add(kFormatting, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small",
                          "strike", "strong", "tt", "u"});
        add(kSpecial,
            {"address", "applet",     "area",     "article",    "aside",     "base",     "basefont",
             "bgsound", "blockquote", "body",     "br",         "button",    "caption",  "center",
             "col",     "colgroup",   "dd",       "details",    "dir",       "div",      "dl",
             "dt",      "embed",      "fieldset", "figcaption", "figure",    "footer",   "form",
             "frame",   "frameset",   "h1",       "h2",         "h3",        "h4",       "h5",
             "h6",      "head",       "header",   "hgroup",     "hr",        "html",     "iframe",
             "img",     "input",      "keygen",   "li",         "link",      "listing",  "main",
             "marquee", "menu",       "meta",     "nav",        "noembed",   "noframes", "noscript",
             "object",  "ol",         "p",        "param",      "plaintext", "pre",      "script",
             "search",  "section",    "select",   "source",     "style",     "summary",  "table",
             "tbody",   "td",         "template", "textarea",   "tfoot",     "th",       "thead",
             "title",   "tr",         "track",    "ul",         "wbr",       "xmp"});
        add(kClosesP, {"address", "article", "aside",   "blockquote", "center",   "details",
                       "dialog",  "dir",     "div",     "dl",         "fieldset", "figcaption",
                       "figure",  "footer",  "header",  "hgroup",     "main",     "menu",
                       "nav",     "ol",      "p",       "search",     "section",  "summary",
                       "ul",      "h1",      "h2",      "h3",         "h4",       "h5",
                       "h6",      "pre",     "listing", "form",       "hr",       "xmp"});
        add(kBreaksOut, {"b",   "big",   "blockquote", "body",  "br",    "center", "code",   "dd",
                         "div", "dl",    "dt",         "em",    "embed", "head",   "hr",     "i",
                         "img", "li",    "listing",    "menu",  "meta",  "nobr",   "ol",     "p",
                         "pre", "ruby",  "s",          "small", "span",  "strong", "strike", "sub",
                         "sup", "table", "tt",         "u",     "ul",    "var"});
        add(kRawText,
            {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
        return table;
    }();
    const auto found = kKinds.find(name);
    return found == kKinds.end() ? 0 : found->second;
}

bool is_void(std::string_view name) {
    return (kinds(name) & kVoid) != 0;
}

bool is_formatting(std::string_view name) {
    return (kinds(name) & kFormatting) != 0;
}

// The tree builder's "special" elements: an end tag of an ordinary element stops at them.
bool is_special(std::string_view name) {
    return (kinds(name) & kSpecial) != 0;
}

// Start tags that first close an open p element.
bool closes_p(std::string_view name) {
    return (kinds(name) & kClosesP) != 0;
}

bool is_heading(std::string_view name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// Start tags that end foreign (SVG, MathML) content.
bool breaks_out_of_foreign(std::string_view name) {
    return is_heading(name) || (kinds(name) & kBreaksOut) != 0;
}

// Elements whose text the tokenizer takes as it is, up to their own end tag.
bool is_raw_text(std::string_view name) {
    return (kinds(name) & kRawText) != 0;
}

struct Open {
    std::string name;
    bool foreign = false;
};

bool is_integration_point(const Open& open) {
    return open.foreign && among(open.name, {"foreignobject", "desc", "title", "mi", "mo", "mn",
                                             "ms", "mtext", "annotation-xml"});
}

// Elements an end tag of an element inside them cannot close.
bool is_scope_boundary(const Open& open, std::string_view closing) {
    if (is_integration_point(open))
        return true;
    if (open.foreign)
        return false;
    if (among(open.name,
              {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"}))
        return true;
    if (closing == "li" && among(open.name, {"ol", "ul"}))
        return true;
    return closing == "p" && open.name == "button";
}

// The attributes the extractor reads, and the ones the tree builder looks at.
bool is_kept_attribute(std::string_view name) {
    return among(name, {"href", "class", "id", "hidden", "aria-hidden", "color", "face", "size",
                        "encoding"});
}

struct Tag {
    std::string name;
    std::string attributes; // the kept ones, each with its space in front, as written
    bool self_closing = false;
    bool has_font_attribute = false; // color, face or size: a font that leaves foreign content
    std::size_t end = 0;             // just past its '>'
};

class Scanner {
  public:
    Scanner(std::string_view html, const LeanPageLimits& limits) : m_html(html), m_limits(limits) {}

    LeanPage run() {
        std::size_t at = 0;
        while (m_page.within && at < m_html.size()) {
            if (m_page.html.size() >= m_limits.max_bytes) {
                m_page.cut = true;
                break;
            }
            const std::size_t lt = m_html.find('<', at);
            if (lt == std::string_view::npos) {
                text(m_html.substr(at));
                break;
            }
            if (lt > at)
                text(m_html.substr(at, lt - at));
            at = markup(lt);
        }
        if (!m_page.within)
            m_page.html.clear();
        return std::move(m_page);
    }

  private:
    // Where the token starting with '<' at `lt` ends; size() when the rest is inside it.
    std::size_t markup(std::size_t lt) {
        const std::size_t at = lt + 1;
        if (at >= m_html.size())
            return at;
        const char ch = m_html[at];
        if (ch == '!') {
            if (m_html.substr(at, 3) == "!--")
                return comment_end(at + 3);
            if (in_foreign() && m_html.substr(at, 8) == "![CDATA[") {
                const std::size_t end = m_html.find("]]>", at + 8);
                return end == std::string_view::npos ? m_html.size() : end + 3;
            }
            return bogus_end(at);
        }
        if (ch == '?')
            return bogus_end(at);
        if (ch == '/') {
            if (at + 1 < m_html.size() && is_alpha(m_html[at + 1])) {
                const Tag tag = read_tag(at + 1);
                if (tag.end == 0)
                    return m_html.size();
                end_tag(tag.name);
                m_page.html += "</" + tag.name + ">";
                return tag.end;
            }
            if (at + 1 < m_html.size() && m_html[at + 1] == '>')
                return at + 2;
            return bogus_end(at);
        }
        if (!is_alpha(ch)) {
            text("<");
            return at;
        }
        const Tag tag = read_tag(at);
        if (tag.end == 0)
            return m_html.size(); // the page ends inside the tag, which is dropped
        return start_tag(tag);
    }

    // Past "<!--": the comment ends at "-->", "--!>", or at once with ">" or "->".
    std::size_t comment_end(std::size_t at) {
        if (at < m_html.size() && m_html[at] == '>')
            return at + 1;
        if (m_html.substr(at, 2) == "->")
            return at + 2;
        for (std::size_t from = at;;) {
            const std::size_t dashes = m_html.find("--", from);
            if (dashes == std::string_view::npos)
                return m_html.size();
            if (m_html.substr(dashes + 2, 1) == ">")
                return dashes + 3;
            if (m_html.substr(dashes + 2, 2) == "!>")
                return dashes + 4;
            from = dashes + 1;
        }
    }

    // Doctypes, processing instructions and other bogus comments end at the next '>'.
    std::size_t bogus_end(std::size_t at) {
        const std::size_t end = m_html.find('>', at);
        return end == std::string_view::npos ? m_html.size() : end + 1;
    }

    // The tag whose name starts at `at`, through its attributes; end 0 when the page ends
    // inside it.
    Tag read_tag(std::size_t at) {
        Tag tag;
        const std::size_t size = m_html.size();
        while (at < size && !is_space(m_html[at]) && m_html[at] != '/' && m_html[at] != '>')
            tag.name += lower(m_html[at++]);
        while (true) {
            while (at < size && is_space(m_html[at]))
                ++at;
            if (at >= size)
                return Tag{};
            if (m_html[at] == '>') {
                tag.end = at + 1;
                return tag;
            }
            if (m_html[at] == '/') {
                if (at + 1 < size && m_html[at + 1] == '>') {
                    tag.self_closing = true;
                    tag.end = at + 2;
                    return tag;
                }
                ++at;
                continue;
            }
            const std::size_t name_start = at++; // a first '=' belongs to the name
            while (at < size && !is_space(m_html[at]) && m_html[at] != '/' && m_html[at] != '>' &&
                   m_html[at] != '=')
                ++at;
            std::string attribute;
            for (std::size_t i = name_start; i < at && i - name_start < 12; ++i)
                attribute += lower(m_html[i]);
            if (attribute == "color" || attribute == "face" || attribute == "size")
                tag.has_font_attribute = true;
            // Only the first of equal names counts, as in HTML; the rest are left out.
            const bool kept = is_kept_attribute(attribute) && at - name_start == attribute.size() &&
                              tag.attributes.find(" " + attribute + "=") == std::string::npos;
            while (at < size && is_space(m_html[at]))
                ++at;
            std::size_t value_start = at, value_end = at;
            if (at < size && m_html[at] == '=') {
                ++at;
                while (at < size && is_space(m_html[at]))
                    ++at;
                if (at >= size)
                    return Tag{};
                value_start = at;
                const char quote = m_html[at];
                if (quote == '"' || quote == '\'') {
                    const std::size_t close = m_html.find(quote, at + 1);
                    if (close == std::string_view::npos)
                        return Tag{};
                    at = close + 1;
                } else if (quote != '>') {
                    while (at < size && !is_space(m_html[at]) && m_html[at] != '>')
                        ++at;
                }
                value_end = at;
            }
            if (kept) {
                tag.attributes += " " + attribute + "=";
                if (value_end > value_start)
                    tag.attributes.append(m_html.substr(value_start, value_end - value_start));
                else
                    tag.attributes += "\"\"";
            }
        }
    }

    bool in_foreign() const {
        return !m_open.empty() && m_open.back().foreign && !is_integration_point(m_open.back());
    }

    std::size_t start_tag(const Tag& tag) {
        const std::size_t next = open_element(tag);
        m_page.html += "<" + tag.name + tag.attributes + (tag.self_closing ? "/>" : ">");
        if (m_plain_text) { // the rest of the page is its text
            text(m_html.substr(tag.end));
            return m_html.size();
        }
        return next; // past raw text, which is left out: only its end tag follows
    }

    // Follows the tree builder for a start tag; where reading goes on (past raw text).
    std::size_t open_element(const Tag& tag) {
        const std::string& name = tag.name;
        if (in_foreign()) {
            const bool leaves =
                breaks_out_of_foreign(name) || (name == "font" && tag.has_font_attribute);
            if (!leaves) {
                add_element();
                if (!tag.self_closing)
                    push(name, true);
                return tag.end;
            }
            while (in_foreign()) {
                forget(m_open.back());
                m_open.pop_back();
            }
        }
        if (name == "html" || name == "head" || name == "body")
            return tag.end; // merged into the ones every page has
        reopen_formatting();
        if (name == "svg" || name == "math") {
            add_element();
            if (!tag.self_closing)
                push(name, true);
            return tag.end;
        }
        close_implied_by(name);
        add_element();
        if (is_void(name))
            return tag.end;
        if (name == "plaintext")
            m_plain_text = true;
        push(name, false);
        if (is_raw_text(name))
            return raw_text_end(tag.end, name);
        return tag.end;
    }

    // What a start tag closes before it opens: an open p, a sibling list item or cell, an
    // open a or nobr (their end tag runs first), a heading straight around a heading.
    void close_implied_by(const std::string& name) {
        if (closes_p(name))
            close("p", true);
        if (name == "li")
            close_sibling({"li"});
        else if (name == "dd" || name == "dt")
            close_sibling({"dd", "dt"});
        else if (name == "a" || name == "nobr")
            end_tag(name);
        else if ((is_heading(name) && !m_open.empty() && is_heading(m_open.back().name)) ||
                 ((name == "option" || name == "optgroup") && !m_open.empty() &&
                  m_open.back().name == "option"))
            // A heading closes an open heading, an option an open option.
            pop_to(m_open.size() - 1);
        else if (name == "td" || name == "th")
            open_cell();
        else if (name == "tr")
            open_row();
        else if (name == "tbody" || name == "thead" || name == "tfoot")
            close_table_part({"tbody", "thead", "tfoot"});
    }

    // A list item closes the open one unless a special element other than address, div or p
    // lies between.
    void close_sibling(Names names) {
        for (std::size_t i = m_open.size(); i > 0; --i) {
            const Open& open = m_open[i - 1];
            if (!open.foreign && among(open.name, names)) {
                pop_to(i - 1);
                return;
            }
            if (open.foreign ||
                (is_special(open.name) && !among(open.name, {"address", "div", "p"})))
                return;
        }
    }

    // Index of the innermost open element among `names` inside the innermost table, if any.
    std::ptrdiff_t innermost_in_table(Names names) const {
        for (std::size_t i = m_open.size(); i > 0; --i) {
            const Open& open = m_open[i - 1];
            if (open.foreign)
                return -1;
            if (among(open.name, names))
                return static_cast<std::ptrdiff_t>(i - 1);
            if (open.name == "table" || open.name == "template")
                return -1;
        }
        return -1;
    }

    void close_table_part(Names names) {
        if (const auto at = innermost_in_table(names); at >= 0)
            pop_to(static_cast<std::size_t>(at));
    }

    // A cell closes the open cell of its row; one straight in a table or its body gets the
    // row (and body) the tree builder puts around it.
    void open_cell() {
        close_table_part({"td", "th"});
        if (m_open.empty())
            return;
        const std::string& parent = m_open.back().name;
        if (parent == "table") {
            implied("tbody");
            implied("tr");
        } else if (parent == "tbody" || parent == "thead" || parent == "tfoot") {
            implied("tr");
        }
    }

    void open_row() {
        close_table_part({"tr"});
        if (!m_open.empty() && m_open.back().name == "table")
            implied("tbody");
    }

    void implied(const char* name) {
        add_element();
        push(name, false);
    }

    // Raw text runs to "</name" followed by a space, '/' or '>'; the end tag is read next.
    std::size_t raw_text_end(std::size_t at, const std::string& name) {
        for (std::size_t from = at;;) {
            const std::size_t close = m_html.find("</", from);
            if (close == std::string_view::npos)
                return m_html.size();
            std::size_t i = 0;
            while (i < name.size() && close + 2 + i < m_html.size() &&
                   lower(m_html[close + 2 + i]) == name[i])
                ++i;
            const std::size_t after = close + 2 + i;
            if (i == name.size() && after < m_html.size() &&
                (is_space(m_html[after]) || m_html[after] == '/' || m_html[after] == '>'))
                return close;
            from = close + 1;
        }
    }

    void end_tag(const std::string& name) {
        if (name == "form") { // closes the form alone, leaving what it holds open
            for (std::size_t i = m_open.size(); i > 0; --i)
                if (!m_open[i - 1].foreign && m_open[i - 1].name == "form") {
                    forget(m_open[i - 1]);
                    m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(i - 1));
                    return;
                }
            return;
        }
        if (!close(name, false))
            forget_formatting(name);
    }

    // Closes the innermost open element of that name: the generic end tag stops at special
    // elements, a special one's end tag at its scope's boundaries. False when nothing closed.
    bool close(const std::string& name, bool special_scope) {
        const bool special = special_scope || is_special(name);
        for (std::size_t i = m_open.size(); i > 0; --i) {
            const Open& open = m_open[i - 1];
            if (open.name == name) {
                pop_to(i - 1);
                return true;
            }
            if (is_scope_boundary(open, name))
                return false;
            if (!special && !open.foreign && is_special(open.name))
                return false;
        }
        return false;
    }

    // Pops the element at `index` and everything inside it; formatting elements among the
    // ones inside stay on the parser's list of active formatting elements.
    void pop_to(std::size_t index) {
        for (std::size_t i = index + 1; i < m_open.size(); ++i)
            if (!m_open[i].foreign && is_formatting(m_open[i].name))
                m_formatting.push_back(m_open[i].name);
        for (std::size_t i = index; i < m_open.size(); ++i)
            forget(m_open[i]);
        m_open.resize(index);
        note_depth();
    }

    // An end tag of a formatting element that is not open takes it off the list.
    void forget_formatting(const std::string& name) {
        if (m_formatting.empty() || !is_formatting(name))
            return;
        const auto found = std::find(m_formatting.rbegin(), m_formatting.rend(), name);
        if (found != m_formatting.rend())
            m_formatting.erase(std::next(found).base());
    }

    // Text and start tags reopen every formatting element that was closed by another's end.
    void reopen_formatting() {
        if (m_formatting.empty())
            return;
        std::vector<std::string> reopened;
        reopened.swap(m_formatting);
        for (auto& name : reopened) {
            add_element();
            push(std::move(name), false);
        }
    }

    // Text as it is, with whitespace runs as one character outside preformatted elements;
    // a '<' that starts no tag is written as a reference, so that it stays text.
    void text(std::string_view text) {
        if (!in_foreign())
            reopen_formatting();
        std::string& out = m_page.html;
        for (const char ch : text) {
            if (out.size() >= m_limits.max_bytes &&
                (static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
                m_page.cut = true; // at a character's start
                return;
            }
            if (ch == '<') {
                out += "&lt;";
            } else if (m_preformatted == 0 && is_space(ch)) {
                if (out.empty() || !is_space(out.back()))
                    out += ch;
            } else {
                out += ch;
            }
        }
    }

    void push(std::string name, bool foreign) {
        if (!foreign && is_preformatted(name))
            ++m_preformatted;
        m_open.push_back(Open{std::move(name), foreign});
        note_depth();
    }

    static bool is_preformatted(std::string_view name) {
        return among(name, {"pre", "listing", "textarea", "plaintext"});
    }

    void forget(const Open& open) {
        if (!open.foreign && is_preformatted(open.name))
            --m_preformatted;
    }

    void add_element() {
        if (++m_page.elements > m_limits.max_elements)
            m_page.within = false;
    }

    void note_depth() {
        constexpr int kImplied = 2; // html and body
        const int depth =
            kImplied + static_cast<int>(m_open.size()) + static_cast<int>(m_formatting.size());
        m_page.depth = std::max(m_page.depth, depth);
        if (depth > m_limits.max_depth)
            m_page.within = false;
    }

    std::string_view m_html;
    const LeanPageLimits& m_limits;
    LeanPage m_page;
    int m_preformatted = 0; // open elements whose whitespace counts
    bool m_plain_text = false;
    std::vector<Open> m_open;
    std::vector<std::string> m_formatting; // closed by another element's end, not their own
};

} // namespace

LeanPage make_lean_page(std::string_view html, const LeanPageLimits& limits) {
    return Scanner(html, limits).run();
}

} // namespace orvane::service::market
