// The demo market's quote routes: shapes and units, symbol encodings, the batch, market
// states through the day and determinism.
#include "market/market_json.h"
#include "market_test_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace orvane::service::testing {
namespace {

// The tests send requests to a MarketTestServer, move its clock with set_now, and check the JSON
// that comes back. Figures are mostly read through number, which records a failure and returns NaN
// when the name is missing, so the comparison that uses the result fails too.
// expect_consistent_quote builds on it to check that the figures within one quote agree, for
// single and batch answers alike. The last test needs no server: it fills a market::Quote by hand
// and parses the text made from it.
double number(const nlohmann::json& object, const char* name) {
    // contains is tested first because indexing a const object with a missing name is undefined in
    // nlohmann::json.
    EXPECT_TRUE(object.contains(name) && object[name].is_number()) << name << " in " << object;
    // The NaN stands in only for a missing name; a value that is present but not a number, such as
    // null, makes value() throw.
    return object.value(name, std::nan(""));
}

void expect_consistent_quote(const nlohmann::json& q) {
    const double price = number(q, "regularMarketPrice");
    const double previous = number(q, "regularMarketPreviousClose");
    EXPECT_LE(number(q, "regularMarketDayLow"), price);
    EXPECT_GE(number(q, "regularMarketDayHigh"), price);
    // Together with the two checks above this nests the ranges: year low, day low, price, day
    // high, year high, each no greater than the next.
    EXPECT_LE(number(q, "fiftyTwoWeekLow"), number(q, "regularMarketDayLow"));
    EXPECT_GE(number(q, "fiftyTwoWeekHigh"), number(q, "regularMarketDayHigh"));
    // The margin grows with the price to allow for rounding: at 5000 it is about 0.05. For a
    // previous close of 200 and a price of 203 the change is 3 and the percentage below is 1.5.
    EXPECT_NEAR(number(q, "regularMarketChange"), price - previous, 1e-6 + price * 1e-5);
    // Percent, not a fraction.
    EXPECT_NEAR(number(q, "regularMarketChangePercent"), (price - previous) / previous * 100, 1e-3);
    EXPECT_TRUE(q["shortName"].is_string());
    EXPECT_TRUE(q["exchange"].is_string());
    EXPECT_TRUE(q["currency"].is_string());
}

TEST(MarketQuote, ShapeAndUnitsForEveryKindOfInstrument) {
    MarketTestServer server;
    // path_symbol is the percent-encoded form for the URL, while symbol is what the answer must
    // hold after decoding.
    struct Case {
        const char* path_symbol;
        const char* symbol;
        const char* currency;
        double low; // where the price must lie: yields in percent, currencies near parity
        double high;
    };
    // The ranges are wide enough for prices to drift but narrow enough to catch a wrong unit: a
    // yield of 4.2 percent fits 1 to 9, while 0.042 or 42 does not. USDJPY is priced in yen, the
    // second currency of the pair.
    const Case cases[] = {
        {"%5EGSPC", "^GSPC", "USD", 3000, 12000},
        {"CL%3DF", "CL=F", "USD", 20, 150},
        {"EURUSD%3DX", "EURUSD=X", "USD", 0.8, 1.6},
        {"USDJPY%3DX", "USDJPY=X", "JPY", 90, 220},
        {"%5ETNX", "^TNX", "USD", 1, 9},
        {"%5EIRX", "^IRX", "USD", 0.5, 9},
        {"BTC-USD", "BTC-USD", "USD", 20000, 400000},
        {"DX-Y.NYB", "DX-Y.NYB", "USD", 70, 130},
        {"%5EFTSE", "^FTSE", "GBP", 5000, 15000},
        {"AAPL", "AAPL", "USD", 100, 500},
        {"SPY", "SPY", "USD", 300, 1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const auto reply = server.get(std::string("/api/quote/") + c.path_symbol);
        ASSERT_EQ(reply.status, 200);
        const auto& q = reply.body["quote"];
        EXPECT_EQ(q["symbol"], c.symbol);
        EXPECT_EQ(q["currency"], c.currency);
        expect_consistent_quote(q);
        EXPECT_GT(number(q, "regularMarketPrice"), c.low);
        EXPECT_LT(number(q, "regularMarketPrice"), c.high);
    }
}

TEST(MarketQuote, CompanyFiguresFollowThePrice) {
    MarketTestServer server;
    const auto quote = server.get("/api/quote/KO").body["quote"];
    // The quote and the summary come from separate routes at the same clock time, so the figures
    // of one can be worked out from the other.
    const auto summary = server.get("/api/quote/KO/summary").body["summary"];
    const double price = number(quote, "regularMarketPrice");
    const double shares = number(summary["defaultKeyStatistics"], "sharesOutstanding");
    const double eps = number(summary["defaultKeyStatistics"], "trailingEps");
    const double rate = number(summary["summaryDetail"], "dividendRate");
    EXPECT_NEAR(number(quote, "marketCap"), price * shares, price * shares * 1e-9);
    // A price of 70 with earnings of 2.80 per share gives a ratio of 25.
    EXPECT_NEAR(number(quote, "trailingPE"), price / eps, 0.01);
    // A fraction: Coca-Cola yields a few percent, i.e. a few hundredths.
    EXPECT_NEAR(number(quote, "dividendYield"), rate / price, 1e-4);
    // A yield given in percent, such as 2.9, would fail here, where 0.029 passes.
    EXPECT_LT(number(quote, "dividendYield"), 0.1);
    EXPECT_GT(number(quote, "regularMarketVolume"), 0);
    EXPECT_GT(number(quote, "averageDailyVolume3Month"), 0);
}

TEST(MarketQuote, BatchKeepsEachRequestedSymbolAndLeavesOutUnknownOnes) {
    MarketTestServer server;
    std::string list;
    // Each symbol is encoded by itself before joining, so the commas stay separators while carets
    // and equals signs are escaped.
    for (const auto& symbol : dashboard_symbols())
        list += (list.empty() ? "" : ",") + percent_encode(symbol);
    auto reply = server.get_raw("/api/quote/batch?symbols=" + list);
    ASSERT_EQ(reply.status, 200);
    // Comparing sets shows that no dashboard symbol is missing and none is added; order is left to
    // the list further down.
    std::set<std::string> returned;
    for (const auto& q : reply.body["quotes"]) {
        returned.insert(q["symbol"].get<std::string>());
        expect_consistent_quote(q);
    }
    EXPECT_EQ(returned,
              std::set<std::string>(dashboard_symbols().begin(), dashboard_symbols().end()));

    // Symbols come back in the order and spelling of the request, so aapl and AAPL are two
    // entries. The unknown symbol, the empty entry between two commas and the malformed one are
    // dropped without failing the rest.
    reply = server.get_raw("/api/quote/batch?symbols=aapl,NOPE,%5Egspc,,AAPL,DROP%20TABLE%20x");
    ASSERT_EQ(reply.status, 200);
    std::vector<std::string> symbols;
    for (const auto& q : reply.body["quotes"])
        symbols.push_back(q["symbol"]);
    EXPECT_EQ(symbols, (std::vector<std::string>{"aapl", "^gspc", "AAPL"}));

    // An empty list is a valid request with no quotes, unlike a missing parameter, which is
    // refused below.
    EXPECT_EQ(server.get("/api/quote/batch?symbols=").body["quotes"], nlohmann::json::array());
    std::string too_many = "AAPL";
    // One symbol plus 300 more makes 301. Repeats count towards the limit, since the list names
    // only one symbol.
    for (int i = 0; i < 300; ++i)
        too_many += ",AAPL";
    EXPECT_EQ(server.get("/api/quote/batch?symbols=" + too_many).status, 400);
    EXPECT_EQ(server.get("/api/quote/batch").status, 400);
}

TEST(MarketQuote, UnknownAndHostileSymbolsAreJsonErrors) {
    MarketTestServer server;
    struct Case {
        std::string path;
        int status;
    };
    // A name that could be a symbol but is not known gets 404; one that cannot be a symbol gets
    // 400. The 200 letters are refused for their length alone, and %FF%FE is not valid UTF-8.
    const Case cases[] = {
        {"/api/quote/ZZZZZZ", 404},
        {"/api/quote/AAPL%27%3B%20DROP%20TABLE%20users%3B--", 400},
        {"/api/quote/" + std::string(200, 'A'), 400},
        {"/api/quote/%FF%FE", 400},
        {"/api/quote/%3Cscript%3E/summary", 400},
        {"/api/quote/ZZZZZZ/chart?range=1d", 404},
        {"/api/quote/ZZZZZZ/summary", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto reply = server.get_raw(c.path);
        EXPECT_EQ(reply.status, c.status);
        // Asserted before indexing, because reading a name from a JSON value that is not an object
        // throws and would end the test without a clear message.
        ASSERT_TRUE(reply.body.is_object());
        EXPECT_TRUE(reply.body["error"].is_string());
    }
    EXPECT_EQ(server.get("/api/quote/ZZZZZZ").body["error"], "Unknown symbol: ZZZZZZ");
}

TEST(MarketQuote, MarketStateFollowsEachMarketsHours) {
    MarketTestServer server;
    struct Case {
        std::int64_t now;
        const char* symbol;
        const char* state;
    };
    // The rows cover stocks with their early and late sessions, futures with a daily break and a
    // Sunday start, currencies that trade through that break but not on Saturday, and a coin that
    // never closes. In the last two rows 16:00 UTC is 17:00 in London in July but 16:00 in
    // December, with a close at 16:30.
    const Case cases[] = {
        {kWednesdayNyOpen, "AAPL", "REGULAR"},
        {kWednesdayNyPre, "AAPL", "PRE"},
        {kWednesdayNyPost, "AAPL", "POST"},
        {kWednesdayNyNight, "AAPL", "CLOSED"},
        {kSaturdayNoon, "AAPL", "CLOSED"},
        {kSummerNyOpen, "AAPL", "REGULAR"},
        {kWednesdayNyPre, "CL%3DF", "REGULAR"},
        {kWednesdayFuturesBreak, "CL%3DF", "CLOSED"},
        {kSaturdayNoon, "CL%3DF", "CLOSED"},
        {kSundayEvening, "CL%3DF", "REGULAR"},
        {kWednesdayFuturesBreak, "EURUSD%3DX", "REGULAR"},
        {kSaturdayNoon, "EURUSD%3DX", "CLOSED"},
        {kSaturdayNoon, "BTC-USD", "REGULAR"},
        {kWednesdayNyOpen, "%5EFTSE", "REGULAR"},
        {kWednesdayNyPost, "%5EFTSE", "CLOSED"},
        {kWednesdayNyPost, "%5EN225", "CLOSED"},
        // London keeps summer time: 16:00 UTC is after its close in July, before it in December.
        {kSummerNyOpen + 8100, "%5EFTSE", "CLOSED"},
        {kWednesdayNyOpen + 3600, "%5EFTSE", "REGULAR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " at " + std::to_string(c.now));
        // The clock jumps backwards as well as forwards between rows, so the state must follow
        // from the current time alone and not from earlier requests.
        server.set_now(c.now);
        EXPECT_EQ(server.get(std::string("/api/quote/") + c.symbol).body["quote"]["marketState"],
                  c.state);
    }
}

TEST(MarketQuote, PricesDependOnlyOnSymbolAndTime) {
    MarketTestServer first;
    MarketTestServer second;
    // If prices came from a random sequence shared between requests, this extra chart would shift
    // it and the two servers would disagree below.
    second.get("/api/quote/AAPL/chart?range=max"); // a different history of requests
    for (const std::int64_t now : {kWednesdayNyOpen, kSaturdayNoon, kSummerNyOpen}) {
        first.set_now(now);
        second.set_now(now);
        EXPECT_EQ(first.get("/api/quote/batch?symbols=AAPL,BTC-USD,%5ETNX").body,
                  second.get("/api/quote/batch?symbols=AAPL,BTC-USD,%5ETNX").body);
    }

    // Trading moves the price; a closed market holds it.
    first.set_now(kWednesdayNyOpen);
    const auto open_price = first.get("/api/quote/AAPL").body["quote"]["regularMarketPrice"];
    first.set_now(kWednesdayNyOpen + 3600);
    EXPECT_NE(first.get("/api/quote/AAPL").body["quote"]["regularMarketPrice"], open_price);
    first.set_now(kSaturdayNoon);
    const auto weekend = first.get("/api/quote/AAPL").body["quote"];
    // Twenty hours later it is still the weekend. The whole quote is compared, so its time and day
    // range must hold as well as its price.
    first.set_now(kSaturdayNoon + 20 * 3600);
    EXPECT_EQ(first.get("/api/quote/AAPL").body["quote"], weekend);
}

TEST(MarketQuote, ABatchAnswerIsReusedOnlyWithinItsMinute) {
    MarketTestServer server(kWednesdayNyOpen);
    const std::string path = "/api/quote/batch?symbols=AAPL,BTC-USD";
    const auto first = server.get(path).body;
    // The start falls on a full minute, so 59 seconds later is still the same minute and 60 begins
    // the next one.
    server.set_now(kWednesdayNyOpen + 59);
    EXPECT_EQ(server.get(path).body, first);
    server.set_now(kWednesdayNyOpen + 60);
    const auto next = server.get(path).body;
    // Both instruments are open at this time, so each quote's own time must advance by exactly the
    // 60 seconds; a reused answer would show no advance.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(next["quotes"][i]["regularMarketTime"].get<std::int64_t>(),
                  first["quotes"][i]["regularMarketTime"].get<std::int64_t>() + 60);
    // The same list with other spelling is its own answer.
    EXPECT_EQ(server.get("/api/quote/batch?symbols=aapl").body["quotes"][0]["symbol"], "aapl");
}

TEST(MarketQuote, ThePreviousSessionsCloseIsTheNextOnesPreviousClose) {
    // After the regular session the price field already holds that day's close. A day after
    // Wednesday's open the next session is running, so its previous close must be exactly that
    // figure.
    MarketTestServer server(kWednesdayNyPost);
    const auto wednesday = server.get("/api/quote/MSFT").body["quote"];
    server.set_now(kWednesdayNyOpen + 86400);
    const auto thursday = server.get("/api/quote/MSFT").body["quote"];
    EXPECT_EQ(thursday["regularMarketPreviousClose"], wednesday["regularMarketPrice"]);
}

TEST(MarketQuote, QuoteTextIsValidJsonWhateverTheNames) {
    market::Quote quote;
    // A quotation mark and a backslash would each break the JSON string if written without an
    // escape.
    quote.symbol = "A\"B\\C";
    // The text holds a tab, a line end, a control character and an accented letter in two UTF-8
    // bytes. The space after \x01 matters: a hex digit there would be read as part of the escape.
    quote.short_name = "Tab\there, line\nend, \x01 and caf\xC3\xA9";
    quote.regular_market_price = 1234.5;
    quote.market_cap = 3.2e12;
    // parse throws on malformed text. Two copies are written so that the separator between quotes
    // is covered, and the second one is inspected.
    const auto parsed = nlohmann::json::parse(market::quotes_json_text({quote, quote}));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1]["symbol"], quote.symbol);
    EXPECT_EQ(parsed[1]["shortName"], quote.short_name);
    EXPECT_EQ(parsed[1]["regularMarketPrice"], 1234.5);
    // Exact equality: large figures must be written with enough digits to read back as the same
    // double.
    EXPECT_EQ(parsed[1]["marketCap"], 3.2e12);
    EXPECT_FALSE(parsed[1].contains("longName"));   // empty texts are left out
    EXPECT_FALSE(parsed[1].contains("trailingPE")); // so are absent figures
}

} // namespace
} // namespace orvane::service::testing
