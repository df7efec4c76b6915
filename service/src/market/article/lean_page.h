#pragma once
// The page as the HTML parser gets it, made in one linear pass over its tags, with an upper
// estimate of how deep its elements nest and how many elements the parser will make of it.
//
// The copy leaves out what the extractor never shows and what costs the parser most:
// comments, doctypes, the text of scripts, styles and other raw-text elements, whitespace
// runs outside preformatted text, and every attribute but the few the extractor and the tree
// builder read (the parser compares each attribute with all before it in its tag). Pages whose
// copy would pass max_bytes are cut there.
//
// The estimate tokenizes as HTML does (comments, quoted attribute values, raw text, foreign
// content) and follows the tree builder where that can only deepen the page: a slash does not
// close an HTML element, stray end tags close nothing, end tags stop at scope boundaries, and
// formatting elements closed by others are counted as reopened. The parser's time grows with
// depth times length, so pages past these bounds are not parsed at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::service::market {

struct LeanPageLimits {
    int max_depth = 512;
    std::int64_t max_elements = 150'000;
    std::size_t max_bytes = 512 * 1024;
};

struct LeanPage {
    bool within = true; // false as soon as depth or elements pass their bound (html is empty)
    bool cut = false;   // the copy stopped at max_bytes
    int depth = 0;      // the deepest nesting seen, html and body included
    std::int64_t elements = 0;
    std::string html;
};

LeanPage make_lean_page(std::string_view html, const LeanPageLimits& limits = {});

} // namespace orvane::service::market
