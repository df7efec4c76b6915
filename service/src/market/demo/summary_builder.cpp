/*
 * Assembles the JSON modules that describe one instrument. build_summary takes a single price
 * snapshot and a single set of derived figures and passes them to the module builders that need
 * them, so figures shared between modules rest on the same price. Some modules are added for
 * companies only, and many keys are left out, not written as zero, when their inputs are absent.
 * Figures that the reference data lacks are drawn from a hash of the symbol and so stay the same
 * from call to call.
 */
#include "market/demo/summary_builder.h"

#include "market/demo/calendar.h"
#include "market/demo/price_rounding.h"
#include "market/demo/seeded_random.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::service::market {
namespace {

using nlohmann::json;

// Figures the reference data leaves out, drawn once per symbol from plausible ranges.
struct DerivedFigures {
    double insiders;
    double institutions;
    double short_of_float;
    double short_ratio;
    double price_to_book;
    // Negative when cash exceeds debt, which puts the enterprise value below the market cap.
    double net_debt_share; // of the market cap
    double asset_turnover; // revenue over total assets
    // Multiplies the current dividend yield to give the five-year average.
    double five_year_yield_factor;
    int ex_dividend_offset; // day of the quarter
};

// The suffix gives these draws a seed of their own, apart from that of the bare symbol, and each
// figure has its own index. Changing an index or a range changes that figure for every instrument.
DerivedFigures derive(const Instrument& instrument) {
    const std::uint64_t seed = seed_of(instrument.symbol + "#fundamentals");
    // The values fill the members in declaration order, so the two lists must be reordered
    // together. The last cast truncates, which makes the offset a whole number from 5 to 84.
    return {
        between(seed, 1, 0.0005, 0.04),
        between(seed, 2, 0.55, 0.85),
        between(seed, 3, 0.006, 0.04),
        between(seed, 4, 1.0, 4.5),
        between(seed, 5, 1.5, 14.0),
        between(seed, 6, -0.05, 0.15),
        between(seed, 7, 0.3, 1.1),
        between(seed, 8, 0.8, 1.25),
        static_cast<int>(between(seed, 9, 5, 85)),
    };
}

// Analysts' ratings from strong buy to strong sell that add up to the count and average close
// to the recommendation mean.
std::array<int, 5> rating_counts(int analysts, double mean) {
    std::array<double, 5> weights{};
    double total = 0;
    for (int k = 0; k < 5; ++k) {
        // A bell curve around the mean, where k + 1 is the rating from 1 to 5. For a mean of 2 the
        // weights are about 0.33, 1, 0.33, 0.01 and 0.
        weights[static_cast<std::size_t>(k)] = std::exp(-std::pow(k + 1 - mean, 2) / 0.9);
        total += weights[static_cast<std::size_t>(k)];
    }
    std::array<int, 5> counts{};
    int assigned = 0;
    for (std::size_t k = 0; k < 5; ++k) {
        // Rounding down keeps the sum from exceeding the number of analysts, so the remainder is
        // never negative. With 20 analysts and a mean of 2 the floors are 3, 11, 3, 0 and 0; the
        // missing 3 then go to the second rating, giving 3, 14, 3, 0 and 0.
        counts[k] = static_cast<int>(std::floor(analysts * weights[k] / total));
        assigned += counts[k];
    }
    // The remainder goes to the rating nearest the mean.
    const auto nearest = static_cast<std::size_t>(std::clamp(std::lround(mean) - 1, 0L, 4L));
    counts[nearest] += analysts - assigned;
    return counts;
}

// The latest quarterly ex-dividend date at or before the day.
std::int64_t last_ex_dividend(int day, int offset) {
    const CivilDate date = civil_date(day);
    // Integer division finds the first month of the quarter: August gives 7 / 3 * 3 + 1 = 7, July.
    const unsigned quarter_month = (date.month - 1) / 3 * 3 + 1;
    int ex_day = day_number({date.year, quarter_month, 1}) + offset;
    // One step back is enough, because the offset is shorter than a quarter. With an offset of 40,
    // 20 January comes before 10 February, so the result is 10 November of the previous year.
    if (ex_day > day) {
        const unsigned prev_month = quarter_month == 1 ? 10 : quarter_month - 3;
        const int prev_year = quarter_month == 1 ? date.year - 1 : date.year;
        ex_day = day_number({prev_year, prev_month, 1}) + offset;
    }
    return static_cast<std::int64_t>(ex_day) * 86400;
}

json company_financials(const Instrument& in, const DerivedFigures& d, double price) {
    const double total_assets = in.revenue / d.asset_turnover;
    const double net_income = in.revenue * in.profit_margin;
    const double market_cap = price * in.shares_outstanding;
    const double equity = market_cap / d.price_to_book;
    json fd = {
        {"currentPrice", round_price(in, price)},
        {"totalRevenue", std::round(in.revenue)},
        {"ebitda", std::round(in.revenue * (in.operating_margin + 0.05))},
        {"grossMargins", in.gross_margin},
        {"operatingMargins", in.operating_margin},
        {"profitMargins", in.profit_margin},
        {"returnOnAssets", round_to(net_income / total_assets, 10000)},
        {"returnOnEquity", round_to(net_income / equity, 10000)},
        {"revenueGrowth", in.revenue_growth},
        {"earningsGrowth", in.earnings_growth},
        {"financialCurrency", in.currency},
    };
    // Without analysts these keys are absent. Otherwise the high and low targets are fixed
    // multiples of the mean: 100 gives 130 and 72.
    if (in.analysts > 0) {
        fd["targetMeanPrice"] = in.target_mean;
        fd["targetHighPrice"] = round_to(in.target_mean * 1.3, 100);
        fd["targetLowPrice"] = round_to(in.target_mean * 0.72, 100);
        fd["recommendationMean"] = in.recommendation;
        fd["numberOfAnalystOpinions"] = in.analysts;
    }
    return fd;
}

json key_statistics(const Instrument& in, const DerivedFigures& d, double price) {
    const double market_cap = price * in.shares_outstanding;
    // A share of 0.1 on a market cap of 200 gives 220.
    const double enterprise_value = market_cap * (1 + d.net_debt_share);
    // The same formula as the ebitda in company_financials; change both together, or the multiple
    // below no longer matches the published figure.
    const double ebitda = in.revenue * (in.operating_margin + 0.05);
    json ks = {
        {"enterpriseValue", std::round(enterprise_value)},
        {"priceToBook", round_to(d.price_to_book, 100)},
        {"trailingEps", in.trailing_eps},
        {"forwardEps", in.forward_eps},
        {"profitMargins", in.profit_margin},
        {"sharesOutstanding", in.shares_outstanding},
        {"floatShares", std::round(in.shares_outstanding * (1 - d.insiders))},
        {"heldPercentInsiders", round_to(d.insiders, 10000)},
        {"heldPercentInstitutions", round_to(d.institutions, 10000)},
        {"shortPercentOfFloat", round_to(d.short_of_float, 10000)},
        {"shortRatio", round_to(d.short_ratio, 100)},
        {"beta", in.beta},
    };
    // This ratio and the two after it are written only when their divisors are positive, as a zero
    // or negative one gives no meaningful multiple.
    if (in.revenue > 0)
        ks["enterpriseToRevenue"] = round_to(enterprise_value / in.revenue, 100);
    if (ebitda > 0)
        ks["enterpriseToEbitda"] = round_to(enterprise_value / ebitda, 100);
    // Growth is stored as a fraction but enters this ratio in percent: a price of 120, forward
    // earnings of 6 and growth of 0.1 give 20 / 10 = 2.
    if (in.forward_eps > 0 && in.earnings_growth > 0)
        ks["pegRatio"] = round_to(price / in.forward_eps / (in.earnings_growth * 100), 100);
    return ks;
}

json summary_detail(const Instrument& in, const DerivedFigures& d, const PriceSnapshot& snap,
                    std::int64_t t) {
    const SessionContext& ctx = *snap.context;
    const double price = round_price(in, snap.price);
    // The yearly range takes in the session's own low and high, since the context stops at the
    // closes before it.
    json sd = {
        {"previousClose", round_price(in, ctx.previous_close)},
        {"open", round_price(in, ctx.path->price.front())},
        {"dayLow", round_price(in, snap.low)},
        {"dayHigh", round_price(in, snap.high)},
        {"fiftyTwoWeekLow", round_price(in, std::min(ctx.year_low, snap.low))},
        {"fiftyTwoWeekHigh", round_price(in, std::max(ctx.year_high, snap.high))},
        {"fiftyDayAverage", round_to(ctx.moving_average_50, 100)},
        {"twoHundredDayAverage", round_to(ctx.moving_average_200, 100)},
        {"currency", in.currency},
    };
    if (in.average_volume > 0) {
        sd["volume"] = snap.volume;
        sd["averageVolume"] = ctx.average_volume_3month;
        sd["averageVolume10days"] = ctx.average_volume_10day;
    }
    if (in.is_company()) {
        // Computed from the rounded price, exactly as in build_quote, so the quote and the summary
        // show the same market cap for the same moment.
        const double market_cap = std::round(price * in.shares_outstanding);
        sd["marketCap"] = market_cap;
        sd["beta"] = in.beta;
        if (in.trailing_eps > 0)
            sd["trailingPE"] = round_to(price / in.trailing_eps, 100);
        if (in.forward_eps > 0)
            sd["forwardPE"] = round_to(price / in.forward_eps, 100);
        if (in.revenue > 0)
            sd["priceToSalesTrailing12Months"] = round_to(market_cap / in.revenue, 100);
    }
    if (in.is_fund())
        sd["totalAssets"] = in.net_assets;
    if (in.dividend_rate > 0) {
        // The two yields below use different units. A dividend of 3 on a price of 120 gives a
        // dividendYield of 0.025, a fraction, while the five-year average with a factor of 1.2 is
        // 3, in percent.
        const double yield = in.dividend_rate / price;
        sd["dividendRate"] = in.dividend_rate;
        sd["dividendYield"] = round_to(yield, 10000);
        sd["fiveYearAvgDividendYield"] = round_to(yield * 100 * d.five_year_yield_factor, 100);
        // The day is the UTC date of t; flooring keeps it right for times before 1970 too.
        sd["exDividendDate"] = last_ex_dividend(floor_div(t, 86400), d.ex_dividend_offset);
        if (in.trailing_eps > 0)
            sd["payoutRatio"] = round_to(in.dividend_rate / in.trailing_eps, 10000);
    }
    return sd;
}

// Empty texts and a zero head count are left out, while the description is always written.
json asset_profile(const Instrument& in) {
    json ap = {{"longBusinessSummary", in.description}};
    if (!in.sector.empty())
        ap["sector"] = in.sector;
    if (!in.industry.empty())
        ap["industry"] = in.industry;
    if (!in.website.empty())
        ap["website"] = in.website;
    if (in.employees > 0)
        ap["fullTimeEmployees"] = in.employees;
    return ap;
}

// The braces matter: json reads a list of pairs that each begin with a string as an object, and
// json::array keeps the single period wrapped in an array. Called only when there are analysts to
// distribute.
json recommendation_trend(const Instrument& in) {
    const auto counts = rating_counts(in.analysts, in.recommendation);
    return {{"trend", json::array({{{"period", "0m"},
                                    {"strongBuy", counts[0]},
                                    {"buy", counts[1]},
                                    {"hold", counts[2]},
                                    {"sell", counts[3]},
                                    {"strongSell", counts[4]}}})}};
}

} // namespace

json build_summary(const PriceModel& model, const Instrument& instrument, std::int64_t t) {
    const PriceSnapshot snap = model.at(instrument, t);
    // Rounded as summary_detail does it, so the market cap behind the ratios of the company
    // modules starts from the price shown.
    const double price = round_price(instrument, snap.price);
    const DerivedFigures derived = derive(instrument);
    json summary = {
        {"assetProfile", asset_profile(instrument)},
        {"summaryDetail", summary_detail(instrument, derived, snap, t)},
    };
    if (instrument.is_company()) {
        summary["financialData"] = company_financials(instrument, derived, price);
        summary["defaultKeyStatistics"] = key_statistics(instrument, derived, price);
        if (instrument.analysts > 0)
            summary["recommendationTrend"] = recommendation_trend(instrument);
    }
    return summary;
}

} // namespace orvane::service::market
