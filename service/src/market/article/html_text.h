#pragma once
// Building small HTML fragments from plain text: every text is escaped on the way in, and
// only the few block elements the article reader formats are ever emitted.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::service::market {

std::string escape_html(std::string_view text);
// Characters (code points) of UTF-8 text.
std::int64_t utf8_length(std::string_view text);

// Accumulates the article body and the length of its text.
class HtmlFragment {
  public:
    void paragraph(std::string_view text) { element("p", text); }
    void heading(std::string_view text) { element("h2", text); }
    void quote(std::string_view text);
    void list_item(std::string_view text); // opens a list when needed
    std::string html();                    // closes an open list
    std::int64_t text_length() const { return m_length; }

  private:
    void element(std::string_view tag, std::string_view text);
    void close_list();

    std::string m_html;
    std::int64_t m_length = 0;
    bool m_in_list = false;
};

} // namespace orvane::service::market
