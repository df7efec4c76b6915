#pragma once
// The reference data of one instrument of the demo market, and the table of all of them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::service::market {

// When an instrument trades; see trading_hours.h.
enum class Hours { us_equity, futures, fx, crypto, london, xetra, tokyo, hong_kong };

struct Instrument {
    std::string symbol;
    std::string short_name;
    std::string long_name;
    std::string quote_type; // EQUITY, ETF, INDEX, FUTURE, CURRENCY, CRYPTOCURRENCY
    std::string exchange;
    std::string currency;
    Hours hours = Hours::us_equity;
    double base_price = 0;         // price on the anchor day
    double volatility = 0;         // annualised, of the log price
    double drift = 0;              // annual growth of the long-term trend, log
    double market_correlation = 0; // of its daily moves with the US stock market's
    int listed_day = 0;            // days since 1970-01-01 of the first session
    double average_volume = 0;     // shares a day; 0 where volume means nothing (currencies)
    std::string description;
    // A currency pair quoted as the reciprocal of another (USDEUR=X of EURUSD=X), so that
    // converting there and back gives the amount one started with.
    std::string inverse_of;

    // Companies and funds; zero or empty where they do not apply.
    double shares_outstanding = 0;
    std::string sector;
    std::string industry;
    std::int64_t employees = 0;
    std::string website;
    double trailing_eps = 0;
    double forward_eps = 0;
    double dividend_rate = 0; // per share and year
    double revenue = 0;
    double gross_margin = 0;
    double operating_margin = 0;
    double profit_margin = 0;
    double revenue_growth = 0;
    double earnings_growth = 0;
    double beta = 0;
    int analysts = 0;
    double recommendation = 0; // 1 strong buy .. 5 strong sell
    double target_mean = 0;
    double net_assets = 0; // funds only

    bool is_company() const { return quote_type == "EQUITY"; }
    bool is_fund() const { return quote_type == "ETF"; }
    // The treasury indices quote a yield in percent rather than a price.
    bool is_yield() const {
        return quote_type == "INDEX" && short_name.find("Treasury") != std::string::npos;
    }
};

class InstrumentTable {
  public:
    // Throws std::runtime_error when the reference data is malformed.
    explicit InstrumentTable(std::string_view reference_json);

    // Case-insensitive lookup; nullptr when unknown.
    const Instrument* find(std::string_view symbol) const;
    const std::vector<Instrument>& all() const { return m_instruments; }
    int anchor_day() const { return m_anchor_day; }

  private:
    std::vector<Instrument> m_instruments;
    std::unordered_map<std::string, std::size_t> m_by_symbol; // upper-cased symbol
    int m_anchor_day = 0;
};

// The table built from the reference file bundled into the binary.
const InstrumentTable& reference_instruments();

} // namespace orvane::service::market
