/*
 * Plays the market data provider on a loopback port, with recorded answers from disk and hand-made
 * ones for odd cases. A request enters through the wrapper built in routes(), which logs it, lets
 * a scheduled misbehaviour delay or replace the answer, and then runs the route's own handler.
 * Quote and summary routes also demand the session cookie and current crumb that the consent and
 * crumb routes hand out. Tests steer this through setters while server threads read the same
 * fields, so m_mutex guards them. A second socket takes connections and stays silent.
 */
#include "live_fixture_upstream.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvane::service::testing {
namespace {

using nlohmann::json;

constexpr const char* kCookie = "A3=fixture-session";

std::string read_fixture(const std::string& relative);

// The recorded crumb first; each rotation appends its number.
std::string crumb_text(int serial) {
    // Read once, on the first call. Serial 1 gives the recorded text unchanged and serial 3 the
    // text with 3 appended, so a rotation yields a crumb that differs from the earlier ones.
    static const std::string recorded = read_fixture("upstream/getcrumb.txt");
    return serial == 1 ? recorded : recorded + std::to_string(serial);
}

std::string read_fixture(const std::string& relative) {
    // The directory is fixed at build time, so the tests find their fixtures from any working
    // directory. A missing file throws; read_page() catches that and turns it into an empty page.
    std::ifstream file(std::string(ORVANE_SERVICE_SOURCE_DIR) + "/tests/fixtures/" + relative);
    if (!file)
        throw std::runtime_error("missing fixture " + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// An answer the provider gave, from fixtures/upstream/.
const json& recorded(const std::string& name) {
    // Handlers can run on several server threads, so the lock covers both the search and the
    // parse. The returned reference stays valid after the lock is gone because map nodes do not
    // move and no entry is changed or erased; callers copy it before they alter anything.
    static std::mutex mutex;
    static std::map<std::string, json> answers;
    std::lock_guard lock(mutex);
    auto found = answers.find(name);
    if (found == answers.end())
        found = answers.emplace(name, json::parse(read_fixture("upstream/" + name))).first;
    return found->second;
}

// Every number as the provider writes it in a formatted answer; nested objects too.
json formatted(const json& value) {
    // 0.0072 becomes raw 0.0072 with the text 0.0072 as fmt. The stream keeps six significant
    // digits, so a time such as 1797433200 gets the fmt 1.79743e+09 while raw keeps the exact
    // value. Strings, booleans and nulls come back as they are.
    if (value.is_number()) {
        std::ostringstream text;
        text << value.get<double>();
        return json{{"raw", value}, {"fmt", text.str()}};
    }
    if (value.is_object()) {
        json out = json::object();
        for (const auto& [name, member] : value.items())
            out[name] = formatted(member);
        return out;
    }
    if (value.is_array()) {
        json out = json::array();
        for (const auto& member : value)
            out.push_back(formatted(member));
        return out;
    }
    return value;
}

// Quotes as the provider sends them with formatted=false: plain numbers, times in seconds,
// the forward dividend yield in percent. AAPL is recorded; the others are quirks.
json quote_answer_for(const std::string& symbol) {
    if (symbol == "AAPL")
        return recorded("quote-AAPL.json")["quoteResponse"]["result"][0];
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
    if (symbol == "KO") // a forward yield in percent
        return {{"symbol", "KO"},
                {"shortName", "Coca-Cola Company (The)"},
                {"quoteType", "EQUITY"},
                {"marketState", "REGULAR"},
                {"regularMarketPrice", 7.0},
                {"regularMarketTime", kAppleQuoteTime},
                {"dividendYield", kDividendPercent}};
    if (symbol == "NULLPX") // a listing without trades: nulls where prices go
        return {{"symbol", "NULLPX"},
                {"shortName", "No Trades Corp"},
                {"quoteType", "EQUITY"},
                {"marketState", "CLOSED"},
                {"regularMarketPrice", nullptr},
                {"regularMarketChange", nullptr},
                {"regularMarketDayLow", nullptr}};
    if (symbol == "DEAD") // a delisted symbol: the provider keeps a stub of nulls
        return {{"symbol", "DEAD"},
                {"regularMarketPrice", nullptr},
                {"regularMarketChange", nullptr},
                {"shortName", nullptr},
                {"regularMarketTime", 0}};
    // A null value tells the quote route to leave the symbol out of the list, with no error for
    // it.
    if (symbol.starts_with("UNKNOWN"))
        return nullptr;
    // Every other symbol is known, with a price that depends on its name.
    double price = 10;
    // Each character adds 0 to 16, so IBM gives 10 + 5 + 15 + 9 = 39 on every run. The cast keeps
    // bytes above 127 from counting as negative.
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
    // Empty pieces are dropped: "AAPL,,MSFT," gives two symbols, and an empty parameter gives
    // none.
    for (std::string piece; std::getline(stream, piece, ',');)
        if (!piece.empty())
            out.push_back(piece);
    return out;
}

json not_found_chart() {
    return {
        {"chart",
         {{"result", nullptr},
          {"error",
           {{"code", "Not Found"}, {"description", "No data found, symbol may be delisted"}}}}}};
}

// AAPL's charts are recorded: one daily bar with its volume for 1d, five closes without
// volumes for 5d and the others, a range without trades for 1mo. GAPS shows the quirks.
json chart_answer(const std::string& symbol, const std::string& range) {
    if (symbol == "AAPL") {
        if (range == "1d")
            return recorded("chart-AAPL-1d.json");
        if (range == "1mo")
            return recorded("chart-AAPL-empty.json");
        return recorded("chart-AAPL-5d.json");
    }
    // GAPS gets the same six points whatever the range. Its arrays run in parallel, so the null
    // close belongs to 1797433500, the closes 189.2 and 189.5 share 1797434100, and the last time
    // is 2^64 - 1, too large for a signed 64 bit integer.
    if (symbol != "GAPS")
        return not_found_chart();
    // A minute without a trade (null), the live point repeating the last time, and a time
    // past every sane count of seconds.
    return {
        {"chart",
         {{"result",
           json::array(
               {{{"meta", {{"symbol", "GAPS"}}},
                 {"timestamp",
                  {1797433200, 1797433500, 1797433800, 1797434100, 1797434100,
                   18446744073709551615ULL}},
                 {"indicators",
                  {{"quote", json::array({{{"close", {188.1, nullptr, 188.9, 189.2, 189.5, 2.0}},
                                           {"volume", {1, 2, 3, 4, 5, 6}}}})}}}}})},
          {"error", nullptr}}}};
}

json summary_answer(const std::string& symbol) {
    if (symbol == "AAPL")
        return recorded("quoteSummary-AAPL.json");
    return {
        {"quoteSummary",
         {{"result", nullptr},
          {"error",
           {{"code", "Not Found"}, {"description", "Quote not found for symbol: " + symbol}}}}}};
}

// The shape of the provider's failures inside a 200 or 401.
json finance_error(const std::string& code, const std::string& description) {
    // The envelope is finance whatever the route, so a client that looks only under quoteResponse
    // or quoteSummary would miss the error.
    return {{"finance",
             {{"result", nullptr}, {"error", {{"code", code}, {"description", description}}}}}};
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
    try {
        return read_fixture("articles/" + name + ".html");
    } catch (const std::runtime_error&) {
        return {};
    }
}

// A loopback socket that takes connections into its backlog and never reads or answers.
int silent_listener(int& port) {
    // Nothing calls accept(): the kernel completes the handshake for connections in the backlog,
    // so a client connects at once and then waits for bytes that do not come.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The short circuit fixes the order: bind to port 0, which the zeroed address asks for, then
    // listen, then ask the kernel which port it chose.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no silent listener");
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

FixtureUpstream::FixtureUpstream() {
    // The routes are in place before the server listens, and binding comes before the thread
    // starts, so m_port is known and the URLs can be built without waiting for it.
    routes();
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("no free loopback port");
    m_silent_socket = silent_listener(m_silent_port);
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // listen_after_bind() blocks while the server runs, hence the thread. Waiting here means that
    // the first request of a test, or a destructor that follows at once, finds the server running.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FixtureUpstream::~FixtureUpstream() {
    // Set before stop(): a dripping answer has no end of its own and could otherwise keep a server
    // thread busy, so that join() might not return.
    m_stopping = true;
    m_server.stop();
    m_thread.join();
    ::close(m_silent_socket);
}

std::string FixtureUpstream::api_base() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}
std::string FixtureUpstream::cookie_base() const {
    return api_base() + "/consent";
}
std::string FixtureUpstream::silent_base() const {
    return "http://127.0.0.1:" + std::to_string(m_silent_port);
}
std::string FixtureUpstream::page_url(const std::string& name) const {
    return api_base() + "/pages/" + name;
}
std::vector<std::string> FixtureUpstream::service_args(bool allow_private_article_hosts) const {
    std::vector<std::string> args{"--market",        "live",
                                  "--upstream-base", "yahoo=" + api_base(),
                                  "--upstream-base", "yahoo-cookie=" + cookie_base()};
    if (allow_private_article_hosts)
        args.emplace_back("--allow-private-article-hosts");
    return args;
}

int FixtureUpstream::requests(const std::string& path) const {
    // Looks the path up with find() so that asking does not add an entry. The path is compared in
    // full, without its query, and requests that were refused or made to fail count too.
    std::lock_guard lock(m_mutex);
    const auto found = m_seen.find(path);
    return found == m_seen.end() ? 0 : static_cast<int>(found->second.size());
}

std::vector<std::string> FixtureUpstream::queries(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_seen.find(path);
    return found == m_seen.end() ? std::vector<std::string>{} : found->second;
}

void FixtureUpstream::number_form(NumberForm form) {
    std::lock_guard lock(m_mutex);
    m_form = form;
}
void FixtureUpstream::crumb_body(std::string body) {
    std::lock_guard lock(m_mutex);
    m_crumb_body = std::move(body);
}
void FixtureUpstream::ask_for_consent() {
    std::lock_guard lock(m_mutex);
    m_consent = true;
}
void FixtureUpstream::refuse_sessions(bool in_200) {
    std::lock_guard lock(m_mutex);
    m_refuse_sessions = true;
    // Overwrites the form as well: refuse_sessions(false) takes back an earlier refuse_in_200().
    m_refuse_in_200 = in_200;
}
void FixtureUpstream::refuse_in_200() {
    std::lock_guard lock(m_mutex);
    // Changes just the form of a refusal. Sessions with the right cookie and crumb are still
    // accepted, so a test needs rotate_crumb() or the like to see one.
    m_refuse_in_200 = true;
}
void FixtureUpstream::refuse_crumbs(int count) {
    std::lock_guard lock(m_mutex);
    // Counts down by one per crumb request: after refuse_crumbs(2) two requests get a 401 and the
    // third is judged as usual.
    m_crumb_refusals = count;
}
void FixtureUpstream::rotate_crumb() {
    std::lock_guard lock(m_mutex);
    // session_valid() compares with the current serial, so a crumb fetched earlier stops working
    // at once and the client has to fetch a new one.
    ++m_crumb_serial;
}
void FixtureUpstream::fail(const std::string& prefix, int status) {
    std::lock_guard lock(m_mutex);
    // A prefix holds one misbehaviour at a time: a later call for the same prefix replaces the
    // earlier one, and it lasts until behave().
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
void FixtureUpstream::drip(const std::string& prefix, int interval_ms) {
    std::lock_guard lock(m_mutex);
    Misbehaviour misbehaviour;
    misbehaviour.drip_ms = interval_ms;
    m_misbehaviours[prefix] = misbehaviour;
}
void FixtureUpstream::behave() {
    std::lock_guard lock(m_mutex);
    // The number form, the crumb's serial, the crumb refusals still to come and the log of
    // requests are kept, so counts go on from their old values.
    m_misbehaviours.clear();
    m_crumb_body.reset();
    m_consent = false;
    m_refuse_sessions = false;
    m_refuse_in_200 = false;
}

void FixtureUpstream::count(const httplib::Request& req) {
    std::string query;
    // Builds the text that queries() returns, for example "crumb=x&symbols=AAPL". req.params is a
    // multimap of decoded values, so names come sorted and not in the order of the URL.
    for (const auto& [name, value] : req.params)
        query += (query.empty() ? "" : "&") + name + "=" + value;
    std::lock_guard lock(m_mutex);
    m_seen[req.path].push_back(query);
}

bool FixtureUpstream::session_valid(const httplib::Request& req) const {
    // Takes m_mutex itself, so it must not be called with the lock held. The cookie may stand
    // among others, but the crumb must match in full.
    std::lock_guard lock(m_mutex);
    return !m_refuse_sessions &&
           req.get_header_value("Cookie").find(kCookie) != std::string::npos &&
           req.get_param_value("crumb") == crumb_text(m_crumb_serial);
}

bool FixtureUpstream::misbehave(const httplib::Request& req, httplib::Response& res) {
    Misbehaviour misbehaviour;
    {
        // The entry is copied so that the sleeps and bodies below run without the lock; otherwise
        // one delayed answer would hold up the other requests and the test's own calls.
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
    if (misbehaviour.drip_ms > 0) {
        res.status = 200;
        // Blanks may stand before any JSON, so the client sees nothing wrong in them, and each one
        // restarts a time-out that runs per read. A limit on the whole request is what cuts this
        // short; otherwise it goes on until the write fails or the fixture stops.
        res.set_chunked_content_provider(
            "application/json",
            [this, interval = misbehaviour.drip_ms](std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(interval));
                return !m_stopping && sink.write(" ", 1);
            });
        return true;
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
    // Sends 64 KiB at a time and a shorter last piece: a total of 100000 goes out as 65536 and
    // 34464 bytes. The text is opening brackets only, so to a JSON parser it is ever deeper
    // nesting. The chunked form needs done() to end.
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
                // Adds a full piece even after a short one. For 100000 the count goes 0, 65536,
                // 131072, and the last is past the total, which ends the body.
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
        // The count comes first, so a request shows in requests() even when a misbehaviour takes
        // its answer. The route's own handler runs only if misbehave() returned false.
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

    // In the formatted form every number of a quote, summary or screener is {raw, fmt}.
    auto in_form = [this](json answer, const char* frame) {
        // The answer comes in by value, so the recorded copy stays as it is. A result of null, as
        // for an unknown summary, is no problem: a loop over a JSON null runs zero times.
        std::lock_guard lock(m_mutex);
        if (m_form == NumberForm::raw_fmt)
            for (auto& result : answer[frame]["result"])
                result = formatted(result);
        return answer;
    };
    // The refusal of a session, as a 401 or, where the provider does that too, inside a 200.
    auto refuse_session = [this, json_reply](httplib::Response& res) {
        bool in_200 = false;
        {
            std::lock_guard lock(m_mutex);
            in_200 = m_refuse_in_200;
        }
        json_reply(res, in_200 ? 200 : 401, finance_error("Unauthorized", "Invalid Crumb"));
    };

    // The consent host answers 404, with the session cookie; from a network that must give
    // consent first it redirects to the consent pages instead.
    m_server.Get("/consent/", handle([this](const httplib::Request&, httplib::Response& res) {
                     std::lock_guard lock(m_mutex);
                     if (m_consent) {
                         res.status = 302;
                         res.set_header("Location",
                                        "https://consent.yahoo.com/v2/"
                                        "collectConsent?sessionId=3_cc-session_fixture");
                         return;
                     }
                     res.status = 404;
                     res.set_header("Set-Cookie", std::string(kCookie) +
                                                      "; Expires=Wed, 01 Dec 2027 00:00:00 GMT; "
                                                      "Path=/; Domain=.fixture; Secure");
                     res.set_content("<html><body>Not found</body></html>", "text/html");
                 }));

    // The recorded crumb, for the fixture's session cookie and a browser's user agent only.
    m_server.Get("/v1/test/getcrumb",
                 handle([this](const httplib::Request& req, httplib::Response& res) {
                     std::lock_guard lock(m_mutex);
                     if (m_crumb_refusals > 0 ||
                         req.get_header_value("Cookie").find(kCookie) == std::string::npos) {
                         if (m_crumb_refusals > 0)
                             --m_crumb_refusals;
                         res.status = 401;
                         res.set_content(finance_error("Unauthorized", "Invalid Cookie").dump(),
                                         "application/json");
                         return;
                     }
                     // The status stays 200 though the text is not a crumb, so the client must
                     // look at the body to notice. A body set by crumb_body() wins over the text
                     // for a missing browser name.
                     if (m_crumb_body ||
                         req.get_header_value("User-Agent").find("Mozilla/") == std::string::npos) {
                         res.set_content(m_crumb_body.value_or("Too Many Requests"), "text/plain");
                         return;
                     }
                     res.set_content(crumb_text(m_crumb_serial), "text/plain");
                 }));

    m_server.Get(
        "/v7/finance/quote", handle([this, json_reply, in_form, refuse_session](
                                        const httplib::Request& req, httplib::Response& res) {
            if (!session_valid(req))
                return refuse_session(res);
            json results = json::array();
            // The quotes keep the order of the request and leave out unknown symbols, so a list of
            // unknown ones is a 200 with an empty result.
            for (const auto& symbol : split(req.get_param_value("symbols")))
                if (auto quote = quote_answer_for(symbol); !quote.is_null())
                    results.push_back(std::move(quote));
            json_reply(res, 200,
                       in_form({{"quoteResponse", {{"result", results}, {"error", nullptr}}}},
                               "quoteResponse"));
        }));

    m_server.Get(R"(/v8/finance/chart/([^/]+))",
                 handle([json_reply](const httplib::Request& req, httplib::Response& res) {
                     const std::string symbol = req.matches[1];
                     // This list must match the symbols chart_answer() knows, or an answer with
                     // data would go out as a 404. No session is asked for here.
                     const bool known = symbol == "AAPL" || symbol == "GAPS";
                     json_reply(res, known ? 200 : 404,
                                chart_answer(symbol, req.get_param_value("range")));
                 }));

    m_server.Get(R"(/v10/finance/quoteSummary/([^/]+))",
                 handle([this, json_reply, in_form, refuse_session](const httplib::Request& req,
                                                                    httplib::Response& res) {
                     if (!session_valid(req))
                         return refuse_session(res);
                     const std::string symbol = req.matches[1];
                     json_reply(res, symbol == "AAPL" ? 200 : 404,
                                in_form(summary_answer(symbol), "quoteSummary"));
                 }));

    // The recorded search for AAPL (options without a long name, a topic without a symbol)
    // and its headlines, after headlines of the fixture's own pages.
    m_server.Get(
        "/v1/finance/search",
        handle([this, json_reply](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            json answer = recorded("search-AAPL.json");
            if (q != "apple" || req.get_param_value("quotesCount") == "0")
                answer["quotes"] = json::array();
            if (req.get_param_value("newsCount") == "0") {
                answer["news"] = json::array();
            } else {
                // The times do not run in order, so a client's sorting shows: newest first these
                // are wire, blog, paywall, index, broken. The blog's 1797431000000 is 1797431000
                // in seconds, between paywall and wire.
                json news = json::array();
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
                for (const auto& item : answer["news"])
                    news.push_back(item);
                answer["news"] = std::move(news);
            }
            json_reply(res, 200, answer);
        }));

    // None of the client libraries searched keeps a recorded screener answer: its quotes are the
    // recorded AAPL quote's members, renamed and priced along the list, in the screener's envelope.
    m_server.Get(
        "/v1/finance/screener/predefined/saved",
        handle([json_reply, in_form](const httplib::Request& req, httplib::Response& res) {
            const std::string id = req.get_param_value("scrIds");
            const json& apple = quote_answer_for("AAPL");
            json quotes = json::array();
            for (int i = 0; i < 30; ++i) {
                // For day_losers the change climbs from -12.5 to -9.6 over the 30 rows, for any
                // other id it falls from 12.5 to 9.6, so the strongest mover comes first.
                const double change = id == "day_losers" ? -12.5 + i * 0.1 : 12.5 - i * 0.1;
                json quote = apple;
                quote["symbol"] = id.substr(0, 3) + std::to_string(i);
                quote["shortName"] = "Mover " + std::to_string(i);
                quote["regularMarketPrice"] = 20.0 + i;
                quote["regularMarketChangePercent"] = change;
                quote["regularMarketVolume"] = 1000000.0 * (i + 1);
                if (i == 3)
                    quote.erase("shortName"); // some screener rows have no name
                quotes.push_back(std::move(quote));
            }
            json_reply(
                res, 200,
                in_form(
                    {{"finance",
                      {{"result",
                        json::array({{{"id", id}, {"count", quotes.size()}, {"quotes", quotes}}})},
                       {"error", nullptr}}}},
                    "finance"));
        }));

    m_server.Get(R"(/pages/([a-z-]+))",
                 handle([](const httplib::Request& req, httplib::Response& res) {
                     // The pattern admits only small letters and hyphens, so a name cannot contain
                     // a dot or slash and stays within the articles directory.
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
