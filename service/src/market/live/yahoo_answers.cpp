/*
 * Converts parsed Yahoo answers into the service's records, one function per kind of answer, with
 * no state and no requests of its own. yahoo_reported_error() looks for an error the provider put
 * inside the body; the other public functions walk down the answer's frame and build records
 * through the tolerant readers of upstream_json. A wrong outer shape throws UpstreamFailure, while
 * a missing or mistyped field becomes NaN, nullopt, zero or an empty text, and entries without
 * their key fields are dropped.
 */
#include "market/live/yahoo_answers.h"

#include "market/json_text.h"
#include "market/live/upstream_failure.h"
#include "market/live/upstream_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace orvane::service::market {
namespace {

using nlohmann::json;

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN(); // written as null
// Chart times beyond about the year 5000 either way are garbage, not seconds.
constexpr std::int64_t kMaxChartSeconds = 100'000'000'000;

// Status 0 makes asks_to_back_off() false, so an answer of the wrong shape does not count as a
// request for fewer calls.
[[noreturn]] void unexpected(std::string_view what) {
    throw UpstreamFailure(0, "unexpected answer from the provider (" + std::string(what) + ")");
}

// NaN marks an absent value in fields that are plain doubles, so it cannot be taken for a real
// zero; optional fields call number_member() directly.
double number_or_missing(const json& value, std::string_view name) {
    return number_member(value, name).value_or(kMissing);
}

// The one result of a {"<frame>": {"result": [...], "error": ...}} answer, or nullptr when the
// provider reports the symbol as not found.
const json* single_result(const json& answer, std::string_view frame) {
    const json* body = object_member(answer, frame);
    if (!body)
        unexpected(frame);
    // A successful answer may carry "error": null, which is no object and so passes this test.
    if (const json* error = object_member(*body, "error")) {
        if (text_member(*error, "code") == "Not Found")
            return nullptr;
        unexpected(text_member(*error, "description"));
    }
    // A missing or empty result list counts as an unknown symbol too, not as a failure.
    const json* results = array_member(*body, "result");
    if (!results || results->empty())
        return nullptr;
    const json& first = results->front();
    if (!first.is_object())
        unexpected(frame);
    return &first;
}

// The provider's states before and after the extended sessions are closed markets here.
std::string market_state(const std::string& state) {
    if (state == "PRE" || state == "REGULAR" || state == "POST")
        return state;
    // An absent state stays empty, so that a market of unknown state is not reported as closed.
    return state.empty() ? std::string() : "CLOSED";
}

Quote quote_from(const json& item) {
    Quote q;
    q.symbol = text_member(item, "symbol");
    q.short_name = text_member(item, "shortName");
    q.long_name = text_member(item, "longName");
    q.regular_market_price = number_or_missing(item, "regularMarketPrice");
    q.regular_market_change = number_or_missing(item, "regularMarketChange");
    q.regular_market_change_percent = number_or_missing(item, "regularMarketChangePercent");
    q.currency = text_member(item, "currency");
    q.exchange = text_member(item, "exchange");
    q.quote_type = text_member(item, "quoteType");
    q.market_state = market_state(text_member(item, "marketState"));
    // Zero stands for an absent or unusable time.
    q.regular_market_time = seconds_member(item, "regularMarketTime").value_or(0);
    q.regular_market_open = number_or_missing(item, "regularMarketOpen");
    q.regular_market_previous_close = number_or_missing(item, "regularMarketPreviousClose");
    q.regular_market_day_low = number_or_missing(item, "regularMarketDayLow");
    q.regular_market_day_high = number_or_missing(item, "regularMarketDayHigh");
    q.fifty_two_week_low = number_or_missing(item, "fiftyTwoWeekLow");
    q.fifty_two_week_high = number_or_missing(item, "fiftyTwoWeekHigh");
    // From here on absence is carried as nullopt, not NaN.
    q.regular_market_volume = number_member(item, "regularMarketVolume");
    q.average_daily_volume_3month = number_member(item, "averageDailyVolume3Month");
    q.market_cap = number_member(item, "marketCap");
    q.trailing_pe = number_member(item, "trailingPE");
    q.forward_pe = number_member(item, "forwardPE");
    // The quote endpoint gives the forward yield in percent; the trailing one is a fraction.
    if (const auto percent = number_member(item, "dividendYield"))
        q.dividend_yield = percent_to_fraction(*percent);
    else
        q.dividend_yield = number_member(item, "trailingAnnualDividendYield");
    return q;
}

// A summary module reduced to the plain members the interface reads: numbers (the provider's
// {"raw": n, "fmt": ...} becomes n) and texts; empty objects, nulls and lists are left out.
json flat_module(const json& module) {
    // For example {"maxAge": 1, "price": {"raw": 190.5, "fmt": "190.50"}} becomes {"price":
    // 190.5}. Booleans are left out as well.
    json out = json::object();
    for (const auto& [name, value] : module.items()) {
        if (name == "maxAge")
            continue;
        if (value.is_string())
            out[name] = value;
        else if (const auto number = number_member(module, name))
            out[name] = *number;
    }
    return out;
}

// A stub the provider keeps for a dead symbol: its symbol, and nulls or zeros for the rest.
bool dead_symbol_stub(const json& item) {
    // The first member with real content settles that the symbol is alive; an item holding nothing
    // but its symbol counts as a stub.
    for (const auto& [name, member] : item.items()) {
        if (name == "symbol")
            continue;
        // Looks inside the wrapper, so {"raw": 0, "fmt": "0"} counts as a zero and not as an
        // object with content.
        const json& value = member.is_object() && member.contains("raw") ? member["raw"] : member;
        if ((value.is_string() && !value.get<std::string>().empty()) ||
            (value.is_number() && value.get<double>() != 0) || value.is_boolean() ||
            (value.is_structured() && !value.empty()))
            return false;
    }
    return true;
}

std::optional<std::int64_t> chart_seconds(const json& t) {
    // Large unsigned values are refused before the signed conversion, which would wrap them:
    // 18446744073709551615 would turn into -1 and pass the range check below.
    if (!t.is_number_integer() ||
        (t.is_number_unsigned() &&
         t.get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxChartSeconds)))
        return std::nullopt;
    const auto seconds = t.get<std::int64_t>();
    if (seconds > kMaxChartSeconds || seconds < -kMaxChartSeconds)
        return std::nullopt;
    return seconds;
}

// Modules that flat_module() can copy whole. recommendationTrend is not among them because its
// content is a list, which flat_module() would drop.
constexpr std::array<std::string_view, 4> kFlatModules{"financialData", "assetProfile",
                                                       "summaryDetail", "defaultKeyStatistics"};

constexpr std::array<std::string_view, 4> kErrorFrames{"finance", "quoteResponse", "chart",
                                                       "quoteSummary"};

} // namespace

// Returns the first error found in the known frames, or nullopt when there is none to report. An
// unknown symbol in a chart or summary answer is passed over here, because single_result() turns
// it into a normal "not found" result.
std::optional<ReportedError> yahoo_reported_error(const json& answer) {
    for (const auto frame : kErrorFrames) {
        const json* body = object_member(answer, frame);
        const json* error = body ? object_member(*body, "error") : nullptr;
        if (!error)
            continue;
        const std::string code = text_member(*error, "code");
        const std::string description = text_member(*error, "description");
        // In the other frames "Not Found" is still reported as an error.
        const bool unknown_symbol =
            code == "Not Found" && (frame == "chart" || frame == "quoteSummary");
        if (unknown_symbol)
            continue;
        ReportedError reported;
        reported.text = !description.empty() ? description
                        : !code.empty()      ? code
                                             : "an error without a description";
        // Recognised by the code or by a phrase anywhere in the description; both comparisons are
        // case-sensitive, so a change in the provider's wording would leave this false.
        reported.session_refused = code == "Unauthorized" ||
                                   description.find("Invalid Crumb") != std::string::npos ||
                                   description.find("Invalid Cookie") != std::string::npos;
        return reported;
    }
    return std::nullopt;
}

std::vector<Quote> yahoo_quotes(const json& answer) {
    const json* body = object_member(answer, "quoteResponse");
    const json* results = body ? array_member(*body, "result") : nullptr;
    // A missing list is a failure, whereas an empty one is a valid answer with no known symbols.
    if (!results)
        unexpected("quoteResponse");
    std::vector<Quote> quotes;
    quotes.reserve(results->size());
    for (const auto& item : *results)
        if (item.is_object() && !text_member(item, "symbol").empty() && !dead_symbol_stub(item))
            quotes.push_back(quote_from(item));
    return quotes;
}

// Gives nullopt for an unknown symbol and an empty list for a known one without usable prices.
// Otherwise the points come out in ascending time with no time repeated.
std::optional<std::vector<ChartPoint>> yahoo_chart(const json& answer) {
    const json* result = single_result(answer, "chart");
    if (!result)
        return std::nullopt;
    std::vector<ChartPoint> points;
    const json* times = array_member(*result, "timestamp");
    const json* indicators = object_member(*result, "indicators");
    const json* quote_list = indicators ? array_member(*indicators, "quote") : nullptr;
    if (!times || !quote_list || quote_list->empty())
        return points; // a symbol without trades in the range
    const json* closes = array_member(quote_list->front(), "close");
    if (!closes)
        return points;
    const json* volumes = array_member(quote_list->front(), "volume");
    // Times and closes are parallel arrays matched by index, so reading stops at the shorter one:
    // 5 times with 4 closes give at most 4 points.
    const std::size_t count = std::min(times->size(), closes->size());
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto t = chart_seconds((*times)[i]);
        const json& c = (*closes)[i];
        // Minutes without a trade come as null closes; they are gaps, not zero prices.
        if (!t || !c.is_number() || !std::isfinite(c.get<double>()))
            continue;
        // The volume starts out absent; a missing, short or null volume list does not cost the
        // point its price.
        ChartPoint point{*t, c.get<double>(), std::nullopt};
        if (volumes && i < volumes->size() && (*volumes)[i].is_number() &&
            std::isfinite((*volumes)[i].get<double>()))
            point.v = (*volumes)[i].get<double>();
        points.push_back(point);
    }
    // The stable sort keeps points of equal time in the order received, which the step below
    // relies on to let the last one win.
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint& a, const ChartPoint& b) { return a.t < b.t; });
    // One point per time: the latest value given for it.
    std::vector<ChartPoint> unique;
    // Times 60, 120, 120 with closes 10, 11, 12 become 60 with 10 and 120 with 12. Comparing with
    // the last kept point is enough because equal times are neighbours after the sort.
    unique.reserve(points.size());
    for (const auto& point : points) {
        if (!unique.empty() && unique.back().t == point.t)
            unique.back() = point;
        else
            unique.push_back(point);
    }
    return unique;
}

std::optional<json> yahoo_summary(const json& answer) {
    const json* result = single_result(answer, "quoteSummary");
    if (!result)
        return std::nullopt;
    json summary = json::object();
    // A module the answer lacks is left out of the summary, so readers must expect missing keys.
    for (const auto name : kFlatModules)
        if (const json* module = object_member(*result, name))
            summary[std::string(name)] = flat_module(*module);
    if (const json* recommendations = object_member(*result, "recommendationTrend")) {
        json trend = json::array();
        if (const json* periods = array_member(*recommendations, "trend"))
            for (const auto& period : *periods)
                if (period.is_object())
                    trend.push_back(flat_module(period));
        // Once the module is present, "trend" is always an array, empty when the provider sent no
        // periods.
        summary["recommendationTrend"] = json{{"trend", std::move(trend)}};
    }
    return summary;
}

std::vector<SearchResult> yahoo_search_results(const json& answer) {
    if (!answer.is_object())
        unexpected("search");
    std::vector<SearchResult> results;
    const json* quotes = array_member(answer, "quotes");
    if (!quotes)
        return results;
    for (const auto& item : *quotes) {
        // Search answers spell these names in lower case ("shortname"), unlike quote answers
        // ("shortName").
        SearchResult result{text_member(item, "symbol"), text_member(item, "shortname"),
                            text_member(item, "longname"), text_member(item, "quoteType"),
                            text_member(item, "exchange")};
        // A result without a symbol could not be looked up further, so it is dropped; an entry
        // that is no object ends up here too, as all its texts are empty.
        if (!result.symbol.empty())
            results.push_back(std::move(result));
    }
    return results;
}

std::vector<NewsItem> yahoo_news(const json& answer, int limit) {
    if (!answer.is_object())
        unexpected("news");
    std::vector<NewsItem> items;
    const json* news = array_member(answer, "news");
    if (!news)
        return items;
    for (const auto& entry : *news) {
        NewsItem item;
        item.uuid = text_member(entry, "uuid");
        item.title = text_member(entry, "title");
        item.publisher = text_member(entry, "publisher");
        item.link = text_member(entry, "link");
        item.provider_publish_time = seconds_member(entry, "providerPublishTime").value_or(0);
        if (const json* tickers = array_member(entry, "relatedTickers"))
            for (const auto& ticker : *tickers)
                if (ticker.is_string())
                    item.related_tickers.push_back(ticker.get<std::string>());
        // Without a uuid the item could not be found again, and without a time it could not be
        // placed in the order below.
        if (!item.uuid.empty() && item.provider_publish_time > 0)
            items.push_back(std::move(item));
    }
    // Newest first, and sorted before the cut, so that the limit removes the oldest items; items
    // of equal time keep the provider's order.
    std::stable_sort(items.begin(), items.end(), [](const NewsItem& a, const NewsItem& b) {
        return a.provider_publish_time > b.provider_publish_time;
    });
    // A negative limit counts as 0 and leaves an empty list; unclamped, the cast would turn it
    // into a huge size.
    if (items.size() > static_cast<std::size_t>(std::max(limit, 0)))
        items.resize(static_cast<std::size_t>(std::max(limit, 0)));
    return items;
}

// Any error object throws here, "Not Found" included, since a list of movers has no symbol that
// could be unknown. A frame without results or quotes gives an empty list.
std::vector<Mover> yahoo_movers(const json& answer, int count) {
    const json* finance = object_member(answer, "finance");
    if (!finance)
        unexpected("finance");
    if (const json* error = object_member(*finance, "error"))
        unexpected(text_member(*error, "description"));
    const json* results = array_member(*finance, "result");
    std::vector<Mover> movers;
    if (!results || results->empty())
        return movers;
    const json* quotes = array_member(results->front(), "quotes");
    if (!quotes)
        return movers;
    for (const auto& item : *quotes) {
        // Compares the movers kept, not the entries read, so entries without a symbol do not use
        // up the count. A count of zero or less gives none.
        if (movers.size() >= static_cast<std::size_t>(std::max(count, 0)))
            break;
        Mover mover;
        mover.symbol = text_member(item, "symbol");
        mover.short_name = text_member(item, "shortName");
        mover.regular_market_price = number_or_missing(item, "regularMarketPrice");
        mover.regular_market_change_percent = number_or_missing(item, "regularMarketChangePercent");
        mover.regular_market_volume = number_or_missing(item, "regularMarketVolume");
        if (!mover.symbol.empty())
            movers.push_back(std::move(mover));
    }
    return movers;
}

} // namespace orvane::service::market
