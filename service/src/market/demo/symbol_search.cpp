/*
 * Finds instruments for a typed text by scanning the whole table, ranking each match and sorting
 * by rank. The query is trimmed and upper-cased once at the start, and the helpers rely on that:
 * they upper-case only the symbol or name they compare it with.
 */
#include "market/demo/symbol_search.h"
#include "market/symbol_rules.h"

#include <algorithm>
#include <cctype>

namespace orvane::service::market {
namespace {

bool is_space(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool is_word_char(char ch) {
    // The cast is needed because isalnum is undefined for negative values, which bytes outside
    // ASCII can have where char is signed.
    return std::isalnum(static_cast<unsigned char>(ch)) != 0;
}

// Whether a word of the name (a run of letters and digits) starts with the upper-cased query.
bool name_word_starts_with(std::string_view name, const std::string& query) {
    const std::string upper = ascii_upper(name);
    // Written as a sum because subtracting a longer query from the name's length would wrap
    // around.
    for (std::size_t i = 0; i + query.size() <= upper.size(); ++i) {
        // "COLA" matches "Coca-Cola" since the hyphen ends a word, but "OCA" does not. Only the
        // start is tied to a word, so a query may run on across spaces and punctuation.
        const bool word_start = i == 0 || !is_word_char(upper[i - 1]);
        if (word_start && upper.compare(i, query.size(), query) == 0)
            return true;
    }
    return false;
}

// Lower is better; nullopt when the instrument does not match at all.
std::optional<int> rank(const Instrument& instrument, const std::string& query) {
    const std::string symbol = ascii_upper(instrument.symbol);
    // Tested before the prefix, because a symbol also starts with itself.
    if (symbol == query)
        return 0;
    if (symbol.starts_with(query))
        return 1;
    if (name_word_starts_with(instrument.short_name, query) ||
        name_word_starts_with(instrument.long_name, query))
        return 2;
    return std::nullopt;
}

} // namespace

std::vector<SearchResult> search_instruments(const InstrumentTable& table, std::string_view text) {
    const std::string query = ascii_upper(trim(text));
    // An empty query is a prefix of everything and would match the whole table.
    if (query.empty())
        return {};
    std::vector<std::pair<int, const Instrument*>> hits;
    for (const auto& instrument : table.all())
        if (const auto r = rank(instrument, query))
            hits.emplace_back(*r, &instrument);
    // Within a rank, shorter symbols first: "V" before "VZ" for the text "v".
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        // Only symbol prefixes are ordered by length; exact and name matches compare as equal and
        // keep the table's order.
        return a.first == 1 && a.second->symbol.size() < b.second->symbol.size();
    });
    std::vector<SearchResult> results;
    for (const auto& [r, instrument] : hits) {
        // The limit applies after sorting, so the weakest matches are the ones dropped.
        if (results.size() == kMaxSearchResults)
            break;
        results.push_back({instrument->symbol, instrument->short_name, instrument->long_name,
                           instrument->quote_type, instrument->exchange});
    }
    return results;
}

} // namespace orvane::service::market
