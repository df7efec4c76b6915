#include "live_fixture_upstream.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvane::service::testing {
namespace {

using nlohmann::json;

constexpr const char* kCookie = "A3=fixture-session";

std::string crumb_text(int serial) {
    return "fixtureCrumb" + std::to_string(serial);
}

json raw(double value, const std::string& formatted) {
    return json{{"raw", value}, {"fmt", formatted}};
}

// Quotes as the provider sends them with formatted=false: plain numbers, times in seconds,
// the forward dividend yield in percent.
json quote_answer_for(const std::string& symbol) {
    if (symbol == "AAPL")
        return {{"symbol", "AAPL"},
                {"shortName", "Apple Inc."},
                {"longName", "Apple Inc."},
                {"quoteType", "EQUITY"},
                {"exchange", "NMS"},
                {"fullExchangeName", "NasdaqGS"},
                {"currency", "USD"},
                {"marketState", "REGULAR"},
                {"regularMarketPrice", kApplePrice},
                {"regularMarketChange", 2.34},
                {"regularMarketChangePercent", 1.25},
                {"regularMarketTime", kAppleQuoteTime},
                {"regularMarketOpen", 187.1},
                {"regularMarketPreviousClose", 187.16},
                {"regularMarketDayLow", 186.9},
                {"regularMarketDayHigh", 190.2},
                {"fiftyTwoWeekLow", 164.08},
                {"fiftyTwoWeekHigh", 199.62},
                {"regularMarketVolume", 51234567},
                {"averageDailyVolume3Month", 58000000},
                {"marketCap", 2950000000000.0},
                {"trailingPE", 29.4},
                {"forwardPE", 27.1},
                {"dividendYield", kAppleDividendPercent},
                {"trailingAnnualDividendYield", 0.0051}};
    if (symbol == "MSFT") // after hours, no forward yield; times in milliseconds
        return {{"symbol", "MSFT"},
                {"shortName", "Microsoft Corporation"},
                {"quoteType", "EQUITY"},
                {"exchange", "NMS"},
                {"currency", "USD"},
                {"marketState", "POSTPOST"},
                {"regularMarketPrice", 415.2},
                {"regularMarketTime", kAppleQuoteTime * 1000},
                {"trailingAnnualDividendYield", 0.0072}};
    if (symbol == "NULLPX") // a listing without trades: nulls where prices go
        return {{"symbol", "NULLPX"},
                {"shortName", "No Trades Corp"},
                {"quoteType", "EQUITY"},
                {"marketState", "CLOSED"},
                {"regularMarketPrice", nullptr},
                {"regularMarketChange", nullptr},
                {"regularMarketDayLow", nullptr}};
    if (symbol.starts_with("UNKNOWN"))
        return nullptr;
    // Every other symbol is known, with a price that depends on its name.
    double price = 10;
    for (const char ch : symbol)
        price += static_cast<unsigned char>(ch) % 17;
    return {{"symbol", symbol},
            {"shortName", symbol + " fixture"},
            {"quoteType", "INDEX"},
            {"exchange", "FIX"},
            {"currency", "USD"},
            {"marketState", "REGULAR"},
            {"regularMarketPrice", price},
            {"regularMarketChangePercent", -0.5},
            {"regularMarketTime", kAppleQuoteTime}};
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream stream(list);
    for (std::string piece; std::getline(stream, piece, ',');)
        if (!piece.empty())
            out.push_back(piece);
    return out;
}

json chart_answer(const std::string& symbol, const std::string& interval) {
    if (symbol != "AAPL")
        return {{"chart",
                 {{"result", nullptr},
                  {"error",
                   {{"code", "Not Found"},
                    {"description", "No data found, symbol may be delisted"}}}}}};
    // One minute without a trade (null) and the live point repeating the last time.
    return {{"chart",
             {{"result",
               json::array(
                   {{{"meta", {{"symbol", "AAPL"}, {"dataGranularity", interval}}},
                     {"timestamp", {1797433200, 1797433500, 1797433800, 1797434100, 1797434100}},
                     {"indicators",
                      {{"quote", json::array({{{"close", {188.1, nullptr, 188.9, 189.2, 189.5}},
                                               {"volume", {1, 2, 3, 4, 5}}}})}}}}})},
              {"error", nullptr}}}};
}

json summary_answer(const std::string& symbol) {
    if (symbol != "AAPL")
        return {{"quoteSummary",
                 {{"result", nullptr},
                  {"error",
                   {{"code", "Not Found"},
                    {"description", "Quote not found for symbol: " + symbol}}}}}};
    // No defaultKeyStatistics: the provider leaves out modules it has nothing for.
    return {
        {"quoteSummary",
         {{"result",
           json::array({{{"financialData",
                          {{"maxAge", 86400},
                           {"currentPrice", raw(kApplePrice, "189.50")},
                           {"totalRevenue", raw(391035000000.0, "391.04B")},
                           {"grossMargins", raw(0.4621, "46.21%")},
                           {"targetMeanPrice", raw(245.5, "245.50")},
                           {"recommendationKey", "buy"},
                           {"ebitdaMargins", json::object()},
                           {"financialCurrency", "USD"}}},
                         {"assetProfile",
                          {{"sector", "Technology"},
                           {"industry", "Consumer Electronics"},
                           {"fullTimeEmployees", 164000},
                           {"website", "https://www.apple.com"},
                           {"companyOfficers", json::array({{{"name", "Someone"}}})},
                           {"longBusinessSummary", "Designs phones & computers <b>and</b> more."}}},
                         {"summaryDetail",
                          {{"previousClose", raw(187.16, "187.16")},
                           {"dividendYield", raw(0.0044, "0.44%")},
                           {"fiveYearAvgDividendYield", raw(0.55, "0.55")},
                           {"exDividendDate", raw(1797000000, "2026-12-11")},
                           {"marketCap", raw(2950000000000.0, "2.95T")},
                           {"trailingPE", "Infinity"},
                           {"currency", "USD"}}},
                         {"recommendationTrend",
                          {{"trend", json::array({{{"period", "0m"},
                                                   {"strongBuy", 11},
                                                   {"buy", 21},
                                                   {"hold", 6},
                                                   {"sell", 0},
                                                   {"strongSell", 1}}})},
                           {"maxAge", 86400}}}}})},
          {"error", nullptr}}}};
}

json news_item(const std::string& uuid, const std::string& title, long long time,
               const std::string& link) {
    return {{"uuid", uuid},
            {"title", title},
            {"publisher", "Fixture Wire"},
            {"link", link},
            {"providerPublishTime", time},
            {"type", "STORY"},
            {"relatedTickers", {"AAPL"}}};
}

std::string read_page(const std::string& name) {
    std::ifstream file(std::string(ORVANE_SERVICE_SOURCE_DIR) + "/tests/fixtures/articles/" + name +
                       ".html");
    if (!file)
        return {};
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

FixtureUpstream::FixtureUpstream() {
    routes();
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("no free loopback port");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FixtureUpstream::~FixtureUpstream() {
    m_server.stop();
    m_thread.join();
}

std::string FixtureUpstream::api_base() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}
std::string FixtureUpstream::cookie_base() const {
    return api_base() + "/consent";
}
std::string FixtureUpstream::page_url(const std::string& name) const {
    return api_base() + "/pages/" + name;
}
std::vector<std::string> FixtureUpstream::service_args() const {
    return {"--market",        "live",
            "--upstream-base", "yahoo=" + api_base(),
            "--upstream-base", "yahoo-cookie=" + cookie_base()};
}

int FixtureUpstream::requests(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_seen.find(path);
    return found == m_seen.end() ? 0 : static_cast<int>(found->second.size());
}

std::vector<std::string> FixtureUpstream::queries(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_seen.find(path);
    return found == m_seen.end() ? std::vector<std::string>{} : found->second;
}

void FixtureUpstream::refuse_crumbs(int count) {
    std::lock_guard lock(m_mutex);
    m_crumb_refusals = count;
}
void FixtureUpstream::rotate_crumb() {
    std::lock_guard lock(m_mutex);
    ++m_crumb_serial;
}
void FixtureUpstream::fail(const std::string& prefix, int status) {
    std::lock_guard lock(m_mutex);
    Misbehaviour misbehaviour;
    misbehaviour.status = status;
    m_misbehaviours[prefix] = misbehaviour;
}
void FixtureUpstream::replace_body(const std::string& prefix, std::string body,
                                   std::string content_type) {
    std::lock_guard lock(m_mutex);
    Misbehaviour misbehaviour;
    misbehaviour.replace = true;
    misbehaviour.body = std::move(body);
    misbehaviour.content_type = std::move(content_type);
    m_misbehaviours[prefix] = misbehaviour;
}
void FixtureUpstream::huge_body(const std::string& prefix, std::size_t bytes, bool chunked) {
    std::lock_guard lock(m_mutex);
    Misbehaviour misbehaviour;
    misbehaviour.huge_bytes = bytes;
    misbehaviour.chunked = chunked;
    m_misbehaviours[prefix] = misbehaviour;
}
void FixtureUpstream::delay(const std::string& prefix, int milliseconds) {
    std::lock_guard lock(m_mutex);
    Misbehaviour misbehaviour;
    misbehaviour.delay_ms = milliseconds;
    m_misbehaviours[prefix] = misbehaviour;
}
void FixtureUpstream::behave() {
    std::lock_guard lock(m_mutex);
    m_misbehaviours.clear();
}

void FixtureUpstream::count(const httplib::Request& req) {
    std::string query;
    for (const auto& [name, value] : req.params)
        query += (query.empty() ? "" : "&") + name + "=" + value;
    std::lock_guard lock(m_mutex);
    m_seen[req.path].push_back(query);
}

bool FixtureUpstream::session_valid(const httplib::Request& req) const {
    std::lock_guard lock(m_mutex);
    return req.get_header_value("Cookie").find(kCookie) != std::string::npos &&
           req.get_param_value("crumb") == crumb_text(m_crumb_serial);
}

bool FixtureUpstream::misbehave(const httplib::Request& req, httplib::Response& res) {
    Misbehaviour misbehaviour;
    {
        std::lock_guard lock(m_mutex);
        const auto found =
            std::find_if(m_misbehaviours.begin(), m_misbehaviours.end(),
                         [&](const auto& entry) { return req.path.starts_with(entry.first); });
        if (found == m_misbehaviours.end())
            return false;
        misbehaviour = found->second;
    }
    if (misbehaviour.delay_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(misbehaviour.delay_ms));
        return false;
    }
    if (misbehaviour.status != 0) {
        res.status = misbehaviour.status;
        res.set_content("<html><body><h1>" + std::to_string(misbehaviour.status) +
                            "</h1><p>Something went wrong.</p></body></html>",
                        "text/html");
        return true;
    }
    if (misbehaviour.replace) {
        res.status = 200;
        res.set_content(misbehaviour.body, misbehaviour.content_type.c_str());
        return true;
    }
    const std::size_t total = misbehaviour.huge_bytes;
    auto provide = [total](std::size_t offset, httplib::DataSink& sink) {
        static const std::string chunk(64 * 1024, '[');
        if (offset >= total) {
            sink.done();
            return true;
        }
        return sink.write(chunk.data(), std::min(chunk.size(), total - offset));
    };
    res.status = 200;
    if (misbehaviour.chunked) {
        res.set_chunked_content_provider(
            "application/json",
            [provide, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                const bool more = provide(sent, sink);
                sent += 64 * 1024;
                return more;
            });
    } else {
        res.set_content_provider(
            total, "application/json",
            [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                return provide(offset, sink);
            });
    }
    return true;
}

void FixtureUpstream::routes() {
    // Every answer passes through the counter and the misbehaviours first.
    auto handle = [this](auto answer) {
        return [this, answer](const httplib::Request& req, httplib::Response& res) {
            count(req);
            if (!misbehave(req, res))
                answer(req, res);
        };
    };
    auto json_reply = [](httplib::Response& res, int status, const json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
    };

    // The consent host answers 404, with the session cookie.
    m_server.Get("/consent/", handle([](const httplib::Request&, httplib::Response& res) {
                     res.status = 404;
                     res.set_header("Set-Cookie", std::string(kCookie) +
                                                      "; Expires=Wed, 01 Dec 2027 00:00:00 GMT; "
                                                      "Path=/; Domain=.fixture; Secure");
                     res.set_content("<html><body>Not found</body></html>", "text/html");
                 }));

    m_server.Get("/v1/test/getcrumb",
                 handle([this](const httplib::Request& req, httplib::Response& res) {
                     std::lock_guard lock(m_mutex);
                     if (m_crumb_refusals > 0 ||
                         req.get_header_value("Cookie").find(kCookie) == std::string::npos) {
                         if (m_crumb_refusals > 0)
                             --m_crumb_refusals;
                         res.status = 401;
                         res.set_content("{\"finance\":{\"result\":null,\"error\":{\"code\":"
                                         "\"Unauthorized\",\"description\":\"Invalid Cookie\"}}}",
                                         "application/json");
                         return;
                     }
                     res.set_content(crumb_text(m_crumb_serial), "text/plain");
                 }));

    m_server.Get(
        "/v7/finance/quote",
        handle([this, json_reply](const httplib::Request& req, httplib::Response& res) {
            if (!session_valid(req))
                return json_reply(
                    res, 401,
                    {{"finance",
                      {{"result", nullptr},
                       {"error", {{"code", "Unauthorized"}, {"description", "Invalid Crumb"}}}}}});
            json results = json::array();
            for (const auto& symbol : split(req.get_param_value("symbols")))
                if (auto quote = quote_answer_for(symbol); !quote.is_null())
                    results.push_back(std::move(quote));
            json_reply(res, 200, {{"quoteResponse", {{"result", results}, {"error", nullptr}}}});
        }));

    m_server.Get(R"(/v8/finance/chart/([^/]+))",
                 handle([json_reply](const httplib::Request& req, httplib::Response& res) {
                     const std::string symbol = req.matches[1];
                     json_reply(res, symbol == "AAPL" ? 200 : 404,
                                chart_answer(symbol, req.get_param_value("interval")));
                 }));

    m_server.Get(
        R"(/v10/finance/quoteSummary/([^/]+))",
        handle([this, json_reply](const httplib::Request& req, httplib::Response& res) {
            if (!session_valid(req))
                return json_reply(
                    res, 401,
                    {{"finance",
                      {{"error", {{"code", "Unauthorized"}, {"description", "Invalid Crumb"}}}}}});
            const std::string symbol = req.matches[1];
            json_reply(res, symbol == "AAPL" ? 200 : 404, summary_answer(symbol));
        }));

    m_server.Get(
        "/v1/finance/search",
        handle([this, json_reply](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            json quotes = json::array();
            if (q == "apple" && req.get_param_value("quotesCount") != "0") {
                quotes.push_back({{"symbol", "AAPL"},
                                  {"shortname", "Apple Inc."},
                                  {"longname", "Apple Inc."},
                                  {"quoteType", "EQUITY"},
                                  {"exchange", "NMS"},
                                  {"exchDisp", "NASDAQ"},
                                  {"score", 31337}});
                // Entries without a symbol (people, topics) are part of the answer.
                quotes.push_back({{"name", "Apple (topic)"}, {"quoteType", 7}});
            }
            json news = json::array();
            if (req.get_param_value("newsCount") != "0") {
                news.push_back(
                    news_item("u-paywall", "Subscribers only", 1797430000, page_url("paywall")));
                news.push_back(news_item("u-wire", "Apple beats estimates", 1797433000,
                                         page_url("wire-story")));
                // This one's time comes in milliseconds.
                news.push_back(
                    news_item("u-blog", "A long read", 1797431000000LL, page_url("blog-post")));
                news.push_back(
                    news_item("u-index", "Markets index page", 1797420000, page_url("no-article")));
                news.push_back(news_item("u-broken", "Gone", 1797410000, page_url("missing")));
                news.push_back({{"title", "No uuid"}, {"providerPublishTime", 1}});
            }
            json_reply(res, 200,
                       {{"explains", json::array()},
                        {"count", quotes.size() + news.size()},
                        {"quotes", quotes},
                        {"news", news}});
        }));

    m_server.Get(
        "/v1/finance/screener/predefined/saved",
        handle([json_reply](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("scrIds");
            json quotes = json::array();
            for (int i = 0; i < 30; ++i) {
                const double change = id == "day_losers" ? -12.5 + i * 0.1 : 12.5 - i * 0.1;
                // The screener sends some numbers as {raw, fmt} pairs.
                quotes.push_back({{"symbol", id.substr(0, 3) + std::to_string(i)},
                                  {"shortName", "Mover " + std::to_string(i)},
                                  {"regularMarketPrice", 20.0 + i},
                                  {"regularMarketChangePercent", raw(change, "x%")},
                                  {"regularMarketVolume", 1000000.0 * (i + 1)}});
            }
            json_reply(
                res, 200,
                {{"finance",
                  {{"result",
                    json::array({{{"id", id}, {"count", quotes.size()}, {"quotes", quotes}}})},
                   {"error", nullptr}}}});
        }));

    m_server.Get(R"(/pages/([a-z-]+))",
                 handle([](const httplib::Request& req, httplib::Response& res) {
                     const std::string page = read_page(req.matches[1]);
                     if (page.empty()) {
                         res.status = 500;
                         res.set_content("<html><body>Server error</body></html>", "text/html");
                         return;
                     }
                     res.set_content(page, "text/html; charset=utf-8");
                 }));
}

} // namespace orvane::service::testing
