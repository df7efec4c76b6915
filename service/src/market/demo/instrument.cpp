/*
 * Turns the JSON reference data into a table of instruments that is looked up by symbol. The
 * InstrumentTable constructor parses one entry after another, fills missing optional fields with
 * defaults and throws on inconsistent values, so a partly valid table never reaches a caller. It
 * keeps the instruments in a vector in file order and maps upper-cased symbols to positions in it.
 * Inverse currency pairs are checked in a second pass, once the whole index exists.
 * reference_instruments builds one shared table on its first call.
 */
#include "market/demo/instrument.h"

#include "market/demo/calendar.h"
#include "market/demo/reference/instruments_json.h"
#include "market/demo/seeded_random.h"
#include "market/symbol_rules.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace orvane::service::market {
namespace {

// The match is exact and case-sensitive. parse_instrument supplies us_equity for a missing key, so
// the throw is reached only by a name that is present but not listed.
Hours parse_hours(const std::string& text) {
    if (text == "us_equity")
        return Hours::us_equity;
    if (text == "futures")
        return Hours::futures;
    if (text == "fx")
        return Hours::fx;
    if (text == "crypto")
        return Hours::crypto;
    if (text == "london")
        return Hours::london;
    if (text == "xetra")
        return Hours::xetra;
    if (text == "tokyo")
        return Hours::tokyo;
    if (text == "hong_kong")
        return Hours::hong_kong;
    throw std::runtime_error("unknown trading hours: " + text);
}

// Long-term growth of the trend by kind of instrument, unless the entry gives its own.
double default_drift(const std::string& quote_type) {
    // PriceModel::daily_bars uses this as a yearly exponent: 0.08 multiplies the trend by
    // exp(0.08), about 1.083, in a year, and 0.45 by about 1.57.
    if (quote_type == "EQUITY")
        return 0.08;
    if (quote_type == "ETF" || quote_type == "INDEX")
        return 0.06;
    if (quote_type == "CRYPTOCURRENCY")
        return 0.45;
    return 0;
}

// How closely daily moves follow the US stock market, unless the entry gives its own.
double default_market_correlation(const std::string& quote_type) {
    if (quote_type == "EQUITY")
        return 0.5;
    if (quote_type == "ETF")
        return 0.75;
    return 0;
}

int parse_day(const nlohmann::json& entry, const char* name) {
    const auto day = parse_iso_day(entry.at(name).get<std::string>());
    if (!day)
        throw std::runtime_error(std::string("bad date in ") + name);
    return *day;
}

Instrument parse_instrument(const nlohmann::json& entry) {
    Instrument out;
    out.symbol = entry.at("symbol").get<std::string>();
    out.short_name = entry.at("shortName").get<std::string>();
    // The order of reads matters: short_name is the fallback for the long name, and quote_type
    // selects the defaults for drift and correlation further down.
    out.long_name = entry.value("longName", out.short_name);
    out.quote_type = entry.at("type").get<std::string>();
    out.exchange = entry.at("exchange").get<std::string>();
    out.currency = entry.value("currency", "USD");
    out.hours = parse_hours(entry.value("hours", "us_equity"));
    out.base_price = entry.at("price").get<double>();
    out.volatility = entry.at("vol").get<double>();
    out.drift = entry.value("drift", default_drift(out.quote_type));
    out.market_correlation =
        entry.value("marketCorrelation", default_market_correlation(out.quote_type));
    out.listed_day = parse_day(entry, "listed");
    // A company left at 0 gets a seeded volume from its shares below; other kinds keep 0 and then
    // show no volume.
    out.average_volume = entry.value("avgVolume", 0.0);
    out.description = entry.value("description", "");
    out.inverse_of = entry.value("inverseOf", "");
    out.shares_outstanding = entry.value("shares", 0.0);
    out.sector = entry.value("sector", "");
    out.industry = entry.value("industry", "");
    out.employees = entry.value("employees", std::int64_t{0});
    out.website = entry.value("website", "");
    out.trailing_eps = entry.value("eps", 0.0);
    out.forward_eps = entry.value("forwardEps", 0.0);
    out.dividend_rate = entry.value("dividendRate", 0.0);
    out.revenue = entry.value("revenue", 0.0);
    out.gross_margin = entry.value("grossMargin", 0.0);
    out.operating_margin = entry.value("operatingMargin", 0.0);
    out.profit_margin = entry.value("profitMargin", 0.0);
    out.revenue_growth = entry.value("revenueGrowth", 0.0);
    out.earnings_growth = entry.value("earningsGrowth", 0.0);
    out.beta = entry.value("beta", 0.0);
    out.analysts = entry.value("analysts", 0);
    out.recommendation = entry.value("recommendation", 0.0);
    out.target_mean = entry.value("targetMean", 0.0);
    out.net_assets = entry.value("netAssets", 0.0);
    // Companies trade a share of their stock each day unless the entry says otherwise.
    if (out.is_company() && out.average_volume <= 0)
        out.average_volume =
            std::round(out.shares_outstanding * between(seed_of(out.symbol), 0, 0.002, 0.012));
    // The price model takes sqrt(1 - r * r) of this value; 1.2 would give the root of -0.44, which
    // is NaN.
    if (std::abs(out.market_correlation) > 1)
        throw std::runtime_error("marketCorrelation must lie in [-1, 1]: " + out.symbol);
    // The price model takes the logarithm of the price and divides by a figure derived from the
    // volatility, so neither may be zero.
    if (out.base_price <= 0 || out.volatility <= 0)
        throw std::runtime_error("price and vol must be positive: " + out.symbol);
    if (out.is_company() && out.shares_outstanding <= 0)
        throw std::runtime_error("a company needs its shares: " + out.symbol);
    return out;
}

} // namespace

InstrumentTable::InstrumentTable(std::string_view reference_json) {
    const auto root = nlohmann::json::parse(reference_json);
    const auto anchor = parse_iso_day(root.at("anchorDate").get<std::string>());
    if (!anchor)
        throw std::runtime_error("bad anchorDate");
    m_anchor_day = *anchor;
    for (const auto& entry : root.at("instruments")) {
        Instrument instrument = parse_instrument(entry);
        // The stored number is the position that push_back below gives the instrument. Symbols
        // that differ only in case count as duplicates.
        const auto [it, fresh] =
            m_by_symbol.emplace(ascii_upper(instrument.symbol), m_instruments.size());
        if (!fresh)
            throw std::runtime_error("duplicate symbol: " + instrument.symbol);
        m_instruments.push_back(std::move(instrument));
    }
    // A separate pass lets an entry name a base pair that stands later in the file.
    for (const auto& instrument : m_instruments) {
        if (instrument.inverse_of.empty())
            continue;
        const Instrument* base = find(instrument.inverse_of);
        // The base may not be an inverse itself, which rules out chains as well as an entry that
        // names itself.
        if (!base || !base->inverse_of.empty() || instrument.quote_type != "CURRENCY")
            throw std::runtime_error("inverseOf must name a plain currency pair: " +
                                     instrument.symbol);
    }
}

// The pointer aims into m_instruments, which does not change after construction. Callers rely on
// that: NewsDesk compares these addresses and PriceModel uses instrument addresses as cache keys.
const Instrument* InstrumentTable::find(std::string_view symbol) const {
    const auto found = m_by_symbol.find(ascii_upper(symbol));
    return found == m_by_symbol.end() ? nullptr : &m_instruments[found->second];
}

const InstrumentTable& reference_instruments() {
    // A function-local static is initialised once even when first calls run concurrently; if the
    // constructor throws, the next call tries again.
    static const InstrumentTable table(kInstrumentsJson);
    return table;
}

} // namespace orvane::service::market
