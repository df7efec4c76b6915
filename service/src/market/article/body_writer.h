#pragma once
// Writes the kept markup of a story container: paragraphs, headings, lists, quotes and
// preformatted text with emphasis, line breaks and absolute http(s) links, every text escaped.
// What reaches the reader is bounded; a body that was cut short ends with "…".
#include "market/market_types.h"

#include <gumbo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::service::market {

struct BodyLimits {
    std::int64_t max_elements = 5'000;     // elements of the written markup, "…" included
    int max_depth = 32;                    // levels below the story container
    std::int64_t max_text_bytes = 200'000; // UTF-8 bytes of text
};

class BodyWriter {
  public:
    explicit BodyWriter(const BodyLimits& limits = {});

    void block(const GumboNode* node, int depth);
    // The page itself was cut short: the body ends with "…" too.
    void mark_cut() { m_cut = true; }
    // ok with the body and its length in characters, or reason "no_content".
    ArticleContent finish();

  private:
    void inline_content(std::string& out, const GumboNode* node, int depth);
    void wrapped(const char* tag, const GumboNode* node, int depth);
    void list(const char* tag, const GumboNode* node, int depth);
    void quote(const GumboNode* node);
    void preformatted(const GumboNode* node);
    void loose_text(std::string_view text);
    void flush_loose();

    // The budget: false (and the body marked as cut) once it is spent.
    bool take_element();
    // As much of the text as the budget allows, cut at a character's boundary.
    std::string_view take_text(std::string_view text);
    bool too_deep(int depth);

    BodyLimits m_limits;
    std::string m_html;
    std::string m_loose;
    std::int64_t m_length = 0;
    std::int64_t m_elements = 0;
    std::int64_t m_text_bytes = 0;
    bool m_spent = false; // nothing more is written
    bool m_cut = false;   // something was left out
};

} // namespace orvane::service::market
