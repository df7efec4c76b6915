/*
 * Turns plain text into escaped block elements and adds up its length. Consecutive list items
 * share one open list, which the next block of another kind closes. Reading the fragment closes it
 * too.
 */
#include "market/article/html_text.h"

namespace orvane::service::market {

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

std::int64_t utf8_length(std::string_view text) {
    std::int64_t count = 0;
    // Continuation bytes (10xxxxxx) are skipped: "é" is C3 A9, and only C3 counts.
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80)
            ++count;
    return count;
}

void HtmlFragment::element(std::string_view tag, std::string_view text) {
    close_list();
    m_html += '<';
    m_html += tag;
    m_html += '>';
    m_html += escape_html(text);
    m_html += "</";
    m_html += tag;
    m_html += '>';
    // Counts the text before escaping: "a&b" adds 3, though 7 characters are written.
    m_length += utf8_length(text);
}

void HtmlFragment::quote(std::string_view text) {
    close_list();
    m_html += "<blockquote><p>" + escape_html(text) + "</p></blockquote>";
    m_length += utf8_length(text);
}

void HtmlFragment::list_item(std::string_view text) {
    if (!m_in_list)
        m_html += "<ul>";
    m_in_list = true;
    m_html += "<li>" + escape_html(text) + "</li>";
    m_length += utf8_length(text);
}

void HtmlFragment::close_list() {
    if (m_in_list)
        m_html += "</ul>";
    m_in_list = false;
}

std::string HtmlFragment::html() {
    // Closing also clears the flag, so a second call returns the same markup and a later item
    // opens a new list.
    close_list();
    return m_html;
}

} // namespace orvane::service::market
