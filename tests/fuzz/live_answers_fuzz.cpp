// The provider's answers mapped to the service's records. Input: "kind\nJSON" with kind one
// of quote, chart, summary, search, news, movers. Only UpstreamFailure may leave a mapping,
// and lists stay within the length asked for.
#include "fuzz_check.h"
#include "market/live/upstream_failure.h"
#include "market/live/yahoo_answers.h"

#include <nlohmann/json.hpp>

using namespace orvane::service::market;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto text = orvane::fuzz::as_text(data, size);
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos)
        return 0;
    const auto kind = text.substr(0, newline);
    const auto answer = nlohmann::json::parse(text.substr(newline + 1), nullptr, false, true);
    if (answer.is_discarded())
        return 0;
    try {
        if (kind == "quote") {
            (void)yahoo_quotes(answer);
        } else if (kind == "chart") {
            (void)yahoo_chart(answer);
        } else if (kind == "summary") {
            if (const auto summary = yahoo_summary(answer))
                FUZZ_CHECK(summary->is_object());
        } else if (kind == "search") {
            (void)yahoo_search_results(answer);
        } else if (kind == "news") {
            FUZZ_CHECK(yahoo_news(answer, 5).size() <= 5);
        } else if (kind == "movers") {
            FUZZ_CHECK(yahoo_movers(answer, 3).size() <= 3);
        }
    } catch (const UpstreamFailure&) {
    }
    return 0;
}
