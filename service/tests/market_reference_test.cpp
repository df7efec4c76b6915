// The bundled reference data: every dashboard symbol, the stocks and funds, and the figures
// each kind of instrument needs to fill its screens.
#include "market/demo/calendar.h"
#include "market/demo/instrument.h"
#include "market_test_server.h"

#include <gtest/gtest.h>

namespace orvane::service::testing {
namespace {

using market::reference_instruments;

TEST(MarketReference, HoldsTheDashboardSymbolsAndAboutAHundredStocksAndFunds) {
    const auto& table = reference_instruments();
    for (const auto& symbol : dashboard_symbols()) {
        // find returns a null pointer for an unknown symbol, so the result is asserted before it
        // is used.
        const auto* instrument = table.find(symbol);
        ASSERT_NE(instrument, nullptr) << symbol;
        EXPECT_EQ(instrument->symbol, symbol);
    }
    for (const char* yield : {"^IRX", "^FVX", "^TNX", "^TYX"})
        EXPECT_TRUE(table.find(yield)->is_yield());
    int stocks_and_funds = 0;
    // The condition adds 0 or 1, so an instrument counts once whichever of the two it is.
    for (const auto& in : table.all())
        stocks_and_funds += in.is_company() || in.is_fund();
    EXPECT_GE(stocks_and_funds, 100);
}

TEST(MarketReference, EveryInstrumentCarriesWhatItsScreensShow) {
    const auto& table = reference_instruments();
    for (const auto& in : table.all()) {
        SCOPED_TRACE(in.symbol);
        EXPECT_FALSE(in.short_name.empty());
        EXPECT_FALSE(in.exchange.empty());
        // Three characters also fit GBp, the code for prices in pence.
        EXPECT_EQ(in.currency.size(), 3u);
        EXPECT_GT(in.description.size(), 40u);
        // Each listing lies before the table's anchor day, so every instrument has some history by
        // then.
        EXPECT_LT(in.listed_day, table.anchor_day());
        // Indices, currencies, futures and funds stop here, as the figures below belong to
        // companies.
        if (!in.is_company())
            continue;
        EXPECT_FALSE(in.sector.empty());
        EXPECT_FALSE(in.industry.empty());
        EXPECT_TRUE(in.website.starts_with("https://"));
        EXPECT_GT(in.employees, 0);
        EXPECT_GT(in.revenue, 0);
        EXPECT_GT(in.analysts, 0);
        EXPECT_GE(in.recommendation, 1);
        EXPECT_LE(in.recommendation, 5);
        EXPECT_GT(in.target_mean, 0);
        // A fraction: 0.25 means 25 percent, and 25 would fail. There is no lower bound, so a loss
        // is allowed.
        EXPECT_LT(in.profit_margin, 1);
    }
}

TEST(MarketReference, MalformedDataIsRefused) {
    // In order: a month that does not exist, an instrument with only a symbol, two symbols that
    // differ only in case, and an EQUITY without its company figures. The third case keeps both
    // entries otherwise complete, so the clash of symbols is what it tests.
    const char* cases[] = {
        R"({"anchorDate": "2026-13-01", "instruments": []})",
        R"({"anchorDate": "2026-06-01", "instruments": [{"symbol": "X"}]})",
        R"({"anchorDate": "2026-06-01", "instruments": [
            {"symbol": "X", "shortName": "X", "type": "ETF", "exchange": "PCX", "price": 1, "vol": 0.1, "listed": "2000-01-03"},
            {"symbol": "x", "shortName": "X", "type": "ETF", "exchange": "PCX", "price": 1, "vol": 0.1, "listed": "2000-01-03"}]})",
        R"({"anchorDate": "2026-06-01", "instruments": [
            {"symbol": "X", "shortName": "X", "type": "EQUITY", "exchange": "NYQ", "price": 1, "vol": 0.1, "listed": "2000-01-03"}]})",
    };
    // The braces are needed: with parentheses the statement would declare a variable named json
    // and not construct a table from the text.
    for (const char* json : cases)
        EXPECT_ANY_THROW(market::InstrumentTable{json}) << json;
}

} // namespace
} // namespace orvane::service::testing
