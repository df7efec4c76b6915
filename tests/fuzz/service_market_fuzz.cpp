// The demo market's symbol and range handling. Input: "symbol\nrange\nsearch text".
// Unknown symbols answer nothing, known ones a chart ascending in time.
#include "fuzz_check.h"
#include "market/market_source.h"
#include "market/market_types.h"
#include "market/symbol_rules.h"

#include <string>

using namespace orvane::service::market;

// Splits the input at its first two newlines and drives one demo market with the pieces. The
// market is built on the first input and kept for later ones, its clock fixed at one instant. The
// quote is the reference: a valid range must yield a chart exactly when there is a quote, and a
// quote requires a summary.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const auto market = make_demo_market([] { return std::int64_t{1797433200}; });
    const auto text = orvane::fuzz::as_text(data, size);
    const auto first = text.find('\n');
    const auto symbol = text.substr(0, first);
    // Without a newline, npos + 1 would wrap to 0 and make the whole input, already taken as the
    // symbol, the rest as well.
    const auto rest = first == std::string_view::npos ? std::string_view{} : text.substr(first + 1);
    const auto second = rest.find('\n');
    const auto range_text = rest.substr(0, second);
    const auto search_text =
        second == std::string_view::npos ? std::string_view{} : rest.substr(second + 1);

    (void)is_symbol_shaped(symbol);
    const auto quote = market->quote(symbol);
    const auto range = parse_chart_range(range_text);
    if (range) {
        const auto chart = market->chart(symbol, *range);
        FUZZ_CHECK(chart.has_value() == quote.has_value());
        if (chart)
            for (std::size_t i = 1; i < chart->size(); ++i)
                FUZZ_CHECK((*chart)[i - 1].t < (*chart)[i].t);
    }
    if (quote)
        FUZZ_CHECK(market->summary(symbol).has_value());
    const std::vector<std::string> symbols = {std::string(symbol), std::string(search_text)};
    // Two symbols go in, so at most two quotes may come out.
    FUZZ_CHECK(market->quotes(symbols).size() <= 2);
    (void)parse_mover_type(range_text);
    if (search_text.size() < 200) {
        (void)market->search(search_text);
        (void)market->news(search_text, 5);
        (void)market->article(search_text);
    }
    return 0;
}
