/*
 * Generates news headlines and article bodies on demand from a slot number, which is the Unix time
 * divided by 1800 seconds. Seeded draws on the slot pick the instrument, the moment within the
 * half hour and the headline template, and a quote built for that moment supplies the figures.
 * headlines walks the slots backwards from the present and keeps those whose subject matches the
 * query. article goes the other way: it reads the slot out of a uuid, checks it, and builds the
 * same item again together with its body.
 */
#include "market/demo/news_desk.h"

#include "market/article/html_text.h"
#include "market/demo/price_rounding.h"
#include "market/demo/quote_builder.h"
#include "market/demo/seeded_random.h"
#include "market/symbol_rules.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace orvane::service::market {
namespace {

constexpr std::int64_t kSlotSeconds = 1800;
constexpr std::int64_t kLookbackSlots = std::int64_t{120} * 48; // four months of stories
// One story in eleven cannot be fetched and another has no readable body, so that the
// reader's two fall-backs can be seen.
constexpr std::int64_t kStoryCycle = 11;
constexpr std::int64_t kUnfetchableStory = 4;
constexpr std::int64_t kBodilessStory = 8;
// The per-slot draws and the uuids all mix in this seed, so a different value would reassign the
// stories and make uuids handed out earlier unknown to slot_of.
const std::uint64_t kNewsSeed = seed_of("orvane-demo-news");

// The pattern must consume exactly one double. Output beyond 63 characters is cut off.
std::string format(const char* pattern, double value) {
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), pattern, value);
    return buffer.data();
}

std::string price_text(double price) {
    // Prices under 10 get four decimals, so that small moves of a currency pair stay visible:
    // 1.0842, but 12.50.
    return format(price >= 1000 ? "%.2f" : price >= 10 ? "%.2f" : "%.4f", price);
}

std::string percent_text(double percent) {
    // The sign is dropped because the surrounding words, such as rise or fall, already tell the
    // direction.
    return format("%.2f", std::abs(percent));
}

// Examples: 2.5e12 gives "$2.50 trillion", 3.4e9 gives "$3.4 billion" and 0 gives "$0 million".
std::string compact_money(double value) {
    if (value >= 1e12)
        return format("$%.2f trillion", value / 1e12);
    if (value >= 1e9)
        return format("$%.1f billion", value / 1e9);
    return format("$%.0f million", value / 1e6);
}

std::string utc_clock(std::int64_t t) {
    const std::time_t time = t;
    std::tm parts{};
    // gmtime_r fills the caller's struct, so concurrent requests do not share a static buffer as
    // they would with gmtime.
    gmtime_r(&time, &parts);
    std::array<char, 64> buffer{};
    std::strftime(buffer.data(), buffer.size(), "%H:%M UTC on %B %d, %Y", &parts);
    return buffer.data();
}

std::string replace_all(std::string text, std::string_view key, std::string_view value) {
    // The search resumes behind the inserted value, so a value that contains the key is not
    // expanded again. The key must not be empty: it would match at each position and the loop
    // would not end.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

struct Headline {
    const char* rising;
    const char* falling;
};

// {name} the short name, {symbol}, {pct} the change in percent, {price} the last price.
const std::vector<Headline>& headlines_for(const Instrument& instrument) {
    static const std::vector<Headline> companies{
        {"{name} shares rise {pct}% as investors reassess the outlook",
         "{name} shares fall {pct}% as investors reassess the outlook"},
        {"{name} climbs {pct}% to ${price} in active trading",
         "{name} slips {pct}% to ${price} in active trading"},
        {"What is moving {symbol}? The stock gains {pct}% on the session",
         "What is moving {symbol}? The stock loses {pct}% on the session"},
        {"{name} edges higher; analysts keep an eye on margins",
         "{name} edges lower; analysts keep an eye on margins"},
    };
    static const std::vector<Headline> funds{
        {"{name} gains {pct}% as money flows into the sector",
         "{name} loses {pct}% as money flows out of the sector"},
        {"{symbol} rises {pct}% to ${price}", "{symbol} falls {pct}% to ${price}"},
    };
    static const std::vector<Headline> indices{
        {"Stock market today: {name} advances {pct}%",
         "Stock market today: {name} retreats {pct}%"},
        {"{name} closes in on {price} after a {pct}% gain",
         "{name} slides to {price} after a {pct}% loss"},
    };
    static const std::vector<Headline> yields{
        {"{name} climbs to {price}% as bond prices fall",
         "{name} eases to {price}% as bond prices rise"},
    };
    static const std::vector<Headline> others{
        {"{name} rises {pct}% to {price}", "{name} falls {pct}% to {price}"},
        {"{name} extends gains, up {pct}% on the day",
         "{name} extends losses, down {pct}% on the day"},
    };
    if (instrument.is_company())
        return companies;
    if (instrument.is_fund())
        return funds;
    // Yields have to be tested before the plain INDEX case, because is_yield is true only for
    // instruments of that same type.
    if (instrument.is_yield())
        return yields;
    if (instrument.quote_type == "INDEX")
        return indices;
    return others;
}

// Writes the lowest digits from right to left, padding with zeros and dropping higher bits:
// hex(0x1234, 3) gives "234".
std::string hex(std::uint64_t value, int digits) {
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 0xF];
    return out;
}

// A version-4-shaped uuid whose last group is the slot number.
std::string uuid_of(std::int64_t slot) {
    // The slot sits in clear in the last 12 digits: slot 1000000 ends in 0000000f4240. The other
    // groups come from the hash, apart from the fixed 4 and the digit 8 + (h & 3), which is one of
    // 8, 9, a and b.
    const std::uint64_t h = mix(kNewsSeed, static_cast<std::uint64_t>(slot));
    return hex(h >> 32, 8) + '-' + hex(h >> 16, 4) + "-4" + hex(h >> 4, 3) + '-' +
           hex(8 + (h & 3), 1) + hex(h >> 52, 3) + '-' + hex(static_cast<std::uint64_t>(slot), 12);
}

std::optional<std::int64_t> slot_of(std::string_view uuid) {
    // This check must come first, as substr(24) throws on a text shorter than 24 characters. With
    // 36 characters, exactly the 12 slot digits remain.
    if (uuid.size() != 36)
        return std::nullopt;
    std::int64_t slot = 0;
    for (char ch : uuid.substr(24)) {
        const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                   : -1;
        if (digit < 0)
            return std::nullopt;
        // Twelve hex digits hold at most 48 bits, so the sum cannot overflow. Upper-case digits
        // have been rejected above.
        slot = slot * 16 + digit;
    }
    // Building the uuid again verifies the hashed groups and the dashes, so a slot number with
    // made-up leading groups is not accepted.
    if (uuid_of(slot) != uuid)
        return std::nullopt;
    return slot;
}

// Expects the query as trimmed_upper returns it. An empty query asks for all stories.
bool is_market_wide(const std::string& query) {
    return query.empty() || query == "STOCK MARKET" || query == "MARKET" || query == "MARKETS" ||
           query == "STOCKS";
}

// The query must be upper-cased already. It may match in the middle of a word, not just at the
// start of one.
bool name_matches(const Instrument& instrument, const std::string& query) {
    return ascii_upper(instrument.short_name).find(query) != std::string::npos ||
           ascii_upper(instrument.long_name).find(query) != std::string::npos;
}

std::string trimmed_upper(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return ascii_upper(text);
}

} // namespace

// The table must not be empty, as its size is the divisor. Adding, removing or reordering entries
// changes the subjects of past slots too. The last argument, 1 here, 2 in publish_time and 3 in
// item, keeps the three draws apart.
const Instrument& NewsDesk::subject(std::int64_t slot) const {
    const auto& all = m_table.all();
    return all[mix(kNewsSeed, static_cast<std::uint64_t>(slot), 1) % all.size()];
}

std::int64_t NewsDesk::publish_time(std::int64_t slot) const {
    // Slot 1000000 starts at 1800000000; a draw of 0.5 publishes its story 900 seconds later, at
    // 1800000900.
    const auto offset = static_cast<std::int64_t>(
        uniform(kNewsSeed, static_cast<std::uint64_t>(slot), 2) * kSlotSeconds);
    return slot * kSlotSeconds + offset;
}

NewsItem NewsDesk::item(std::int64_t slot) const {
    const Instrument& instrument = subject(slot);
    // content builds its quote for the same instrument and time, which is why title and body cite
    // the same figures.
    const Quote quote = build_quote(m_model, instrument, publish_time(slot), instrument.symbol);
    const auto& choices = headlines_for(instrument);
    const Headline& headline =
        choices[mix(kNewsSeed, static_cast<std::uint64_t>(slot), 3) % choices.size()];
    // An unchanged price counts as rising, and content applies the same test, so headline and body
    // agree on the direction.
    std::string title = quote.regular_market_change >= 0 ? headline.rising : headline.falling;
    title = replace_all(title, "{name}", instrument.short_name);
    title = replace_all(title, "{symbol}", instrument.symbol);
    title = replace_all(title, "{pct}", percent_text(quote.regular_market_change_percent));
    title = replace_all(title, "{price}", price_text(quote.regular_market_price));

    NewsItem out;
    out.uuid = uuid_of(slot);
    out.title = std::move(title);
    out.publisher = std::string(kDemoPublisher);
    out.provider_publish_time = publish_time(slot);
    out.link = "https://demo-wire.example/markets/" + out.uuid;
    out.related_tickers = {instrument.symbol};
    return out;
}

ArticleContent NewsDesk::content(std::int64_t slot) const {
    // Slot 15 leaves 4 and reports "fetch"; slot 19 leaves 8 and reports "no_content". Both return
    // before any quote is built.
    const std::int64_t kind = slot % kStoryCycle;
    if (kind == kUnfetchableStory)
        return {false, "", 0, "fetch"};
    if (kind == kBodilessStory)
        return {false, "", 0, "no_content"};

    const Instrument& in = subject(slot);
    const std::int64_t at = publish_time(slot);
    const Quote q = build_quote(m_model, in, at, in.symbol);
    const bool up = q.regular_market_change >= 0;
    // The unit brings its own leading space where needed: "4.2500%" for a yield, "189.30 USD" for
    // a price in dollars.
    const std::string unit = in.is_yield() ? "%" : " " + in.currency;

    HtmlFragment body;
    body.paragraph(in.long_name + " (" + in.symbol + ") " + (up ? "rose " : "fell ") +
                   percent_text(q.regular_market_change_percent) + "% to " +
                   price_text(q.regular_market_price) + unit + " as of " + utc_clock(at) +
                   ", against a previous close of " + price_text(q.regular_market_previous_close) +
                   unit + ". The session's range ran from " + price_text(q.regular_market_day_low) +
                   " to " + price_text(q.regular_market_day_high) +
                   ", and the 52-week range spans " + price_text(q.fifty_two_week_low) + " to " +
                   price_text(q.fifty_two_week_high) + ".");
    if (!in.description.empty()) {
        body.heading("About " + in.short_name);
        body.paragraph(in.description);
    }
    if (in.is_company()) {
        body.heading("Key figures");
        body.list_item("Market value: " + compact_money(q.market_cap.value_or(0)));
        if (q.trailing_pe)
            body.list_item("Price to trailing earnings: " + format("%.1f", *q.trailing_pe));
        body.list_item("Revenue over the last year: " + compact_money(in.revenue));
        if (q.dividend_yield)
            body.list_item("Dividend yield: " + format("%.2f", *q.dividend_yield * 100) + "%");
        if (in.analysts > 0) {
            // A target of 220 at a price of 200 gives (1.1 - 1) * 100, printed as "10.0% above";
            // the sign only selects the word.
            const double upside = (in.target_mean / q.regular_market_price - 1) * 100;
            body.paragraph(std::to_string(in.analysts) +
                           " analysts follow the stock. Their mean price target of " +
                           price_text(in.target_mean) + " " + in.currency + " lies " +
                           format("%.1f", std::abs(upside)) + "% " +
                           (upside >= 0 ? "above" : "below") + " the latest price.");
        }
    }
    body.quote("This story was written by the Orvane demo market from simulated prices. It is not "
               "investment advice.");
    ArticleContent out;
    out.ok = true;
    out.length = body.text_length();
    out.content_html = body.html();
    return out;
}

std::vector<NewsItem> NewsDesk::headlines(std::string_view query, int limit,
                                          std::int64_t now) const {
    const std::string wanted = trimmed_upper(query);
    // An exact symbol wins over the market-wide phrases and over name search, so the name search
    // runs only when both others fail.
    const Instrument* symbol = m_table.find(wanted);
    const bool everything = !symbol && is_market_wide(wanted);
    auto matches = [&](const Instrument& in) {
        if (everything)
            return true;
        if (symbol)
            return &in == symbol;
        return name_matches(in, wanted);
    };

    std::vector<NewsItem> items;
    const std::int64_t newest = now / kSlotSeconds;
    // Counting slots down yields the newest stories first. The bound of 120 * 48 = 5760 slots ends
    // the scan for a query that matches little or nothing.
    for (std::int64_t slot = newest; slot > newest - kLookbackSlots; --slot) {
        // The signed comparison makes a limit of zero or less return an empty list.
        if (static_cast<int>(items.size()) >= limit)
            break;
        // The current slot's story may still be due later in this half hour. Both tests come
        // before item, which has to build a whole quote.
        if (publish_time(slot) > now || !matches(subject(slot)))
            continue;
        items.push_back(item(slot));
    }
    return items;
}

std::optional<ArticleResponse> NewsDesk::article(std::string_view uuid, std::int64_t now) const {
    const auto slot = slot_of(uuid);
    // A valid uuid can be computed ahead of time, so a story that is not yet out is treated like
    // an unknown one.
    if (!slot || *slot <= 0 || publish_time(*slot) > now)
        return std::nullopt;
    // The item is returned even when the body is one of the two failing kinds, so title and link
    // remain available.
    return ArticleResponse{item(*slot), content(*slot)};
}

} // namespace orvane::service::market
