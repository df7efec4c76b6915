/*
 * Turns market records into JSON in two ways. Quotes are appended straight to a string by
 * ObjectWriter, which takes care of braces, commas and escaping. The other records become
 * nlohmann::json trees through to_json overloads, which the library finds because they share the
 * records' namespace. Both ways drop unset optional numbers, and empty strings passed to text() or
 * put_text(), so a reader of the output must take a missing member as "no value".
 */
#include "market/market_json.h"

#include "market/json_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace orvane::service::market {
namespace {

// Writes one JSON object member by member.
class ObjectWriter {
  public:
    explicit ObjectWriter(std::string& out) : m_out(out) { m_out += '{'; }
    // The closing brace comes with the end of the scope, so the text is complete only then.
    // write_quote ends its writer by returning, before the caller adds a comma or bracket.
    ~ObjectWriter() { m_out += '}'; }
    // A copy would write a second closing brace into the same string.
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    void text(std::string_view name, std::string_view value) {
        // Tested before key(), which would otherwise leave a name without a value.
        if (value.empty())
            return;
        key(name);
        quoted(value);
    }
    void number(std::string_view name, double value) {
        key(name);
        append_json_number(m_out, value);
    }
    // Only an unset value is skipped; a zero counts as set and is written.
    void number(std::string_view name, const std::optional<double>& value) {
        if (value)
            number(name, *value);
    }

  private:
    void key(std::string_view name) {
        // The count is read before it is raised: the first member sees 0 and gets no comma, the
        // second sees 1 and gets one. Call this only when a value is sure to follow.
        if (m_members++ > 0)
            m_out += ',';
        quoted(name);
        m_out += ':';
    }
    void quoted(std::string_view value) {
        m_out += '"';
        // Text with nothing to escape is appended in one piece. The cast keeps the bytes of
        // non-ASCII UTF-8 characters from counting as control characters where char is signed, so
        // they pass through unchanged.
        const bool plain = std::none_of(value.begin(), value.end(), [](char ch) {
            return ch == '"' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20;
        });
        if (plain) {
            m_out += value;
            m_out += '"';
            return;
        }
        for (const char ch : value) {
            if (ch == '"' || ch == '\\') {
                m_out += '\\';
                m_out += ch;
            } else if (static_cast<unsigned char>(ch) < 0x20) {
                std::array<char, 8> escaped{};
                std::snprintf(escaped.data(), escaped.size(), "\\u%04x", ch);
                m_out += escaped.data();
            } else {
                m_out += ch;
            }
        }
        m_out += '"';
    }

    std::string& m_out;
    int m_members = 0;
};

void write_quote(std::string& out, const Quote& q) {
    ObjectWriter w(out);
    w.text("symbol", q.symbol);
    w.text("shortName", q.short_name);
    w.text("longName", q.long_name);
    w.number("regularMarketPrice", q.regular_market_price);
    w.number("regularMarketChange", q.regular_market_change);
    w.number("regularMarketChangePercent", q.regular_market_change_percent);
    w.text("currency", q.currency);
    w.text("exchange", q.exchange);
    w.text("quoteType", q.quote_type);
    w.text("marketState", q.market_state);
    // A double holds whole numbers exactly up to 2^53, so the cast loses nothing for a time in
    // that range.
    w.number("regularMarketTime", static_cast<double>(q.regular_market_time));
    w.number("regularMarketOpen", q.regular_market_open);
    w.number("regularMarketPreviousClose", q.regular_market_previous_close);
    w.number("regularMarketDayLow", q.regular_market_day_low);
    w.number("regularMarketDayHigh", q.regular_market_day_high);
    w.number("fiftyTwoWeekLow", q.fifty_two_week_low);
    w.number("fiftyTwoWeekHigh", q.fifty_two_week_high);
    w.number("regularMarketVolume", q.regular_market_volume);
    w.number("averageDailyVolume3Month", q.average_daily_volume_3month);
    w.number("marketCap", q.market_cap);
    w.number("trailingPE", q.trailing_pe);
    w.number("forwardPE", q.forward_pe);
    w.number("dividendYield", q.dividend_yield);
}

} // namespace

std::string quote_json_text(const Quote& quote) {
    std::string out;
    write_quote(out, quote);
    return out;
}

std::string quotes_json_text(const std::vector<Quote>& quotes) {
    std::string out = "[";
    // Sets aside 640 bytes a quote, 6400 for ten, to avoid repeated regrowth. It is no limit:
    // longer text still makes the string grow. An empty list gives "[]".
    out.reserve(quotes.size() * 640);
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        if (i > 0)
            out += ',';
        write_quote(out, quotes[i]);
    }
    out += ']';
    return out;
}

namespace {

// Texts the source had none for are left out rather than written as "".
void put_text(nlohmann::json& out, const char* name, const std::string& value) {
    if (!value.empty())
        out[name] = value;
}

} // namespace

void to_json(nlohmann::json& out, const ChartPoint& point) {
    out = nlohmann::json{{"t", point.t}, {"c", point.c}};
    // Without a v the member is missing altogether, neither null nor 0.
    if (point.v)
        out["v"] = *point.v;
}

void to_json(nlohmann::json& out, const SearchResult& result) {
    // The double braces matter: a list holding one name and value pair becomes an object, while
    // single braces would make the array ["symbol", ...]. The assignment also replaces whatever
    // out held, so it has to come before the put_text calls.
    out = nlohmann::json{{"symbol", result.symbol}};
    put_text(out, "shortname", result.shortname);
    put_text(out, "longname", result.longname);
    put_text(out, "quoteType", result.quote_type);
    put_text(out, "exchange", result.exchange);
}

void to_json(nlohmann::json& out, const Mover& mover) {
    out = nlohmann::json{{"symbol", mover.symbol}};
    put_text(out, "shortName", mover.short_name);
    // Unlike the name above, the numbers are written whatever their value, so a zero volume shows
    // as 0.
    out["regularMarketPrice"] = mover.regular_market_price;
    out["regularMarketChangePercent"] = mover.regular_market_change_percent;
    out["regularMarketVolume"] = mover.regular_market_volume;
}

void to_json(nlohmann::json& out, const NewsItem& item) {
    out = nlohmann::json{{"uuid", item.uuid}};
    put_text(out, "title", item.title);
    put_text(out, "publisher", item.publisher);
    out["providerPublishTime"] = item.provider_publish_time;
    put_text(out, "link", item.link);
    // Written even when empty, unlike the members that go through put_text.
    out["relatedTickers"] = item.related_tickers;
}

void to_json(nlohmann::json& out, const ArticleContent& content) {
    // ok tells a reader which members to expect: contentHtml and length when true, only reason
    // when false. An empty reason is still written.
    if (content.ok) {
        out = nlohmann::json{
            {"ok", true}, {"contentHtml", content.content_html}, {"length", content.length}};
    } else {
        out = nlohmann::json{{"ok", false}, {"reason", content.reason}};
    }
}

void to_json(nlohmann::json& out, const ArticleResponse& response) {
    // Both members are converted by the to_json of their own type, so a failed article still
    // arrives beside its item, as "article": {"ok": false, "reason": ...}.
    out = nlohmann::json{{"item", response.item}, {"article", response.article}};
}

} // namespace orvane::service::market
