// The watchlist and the portfolio holdings of signed-in accounts, end to end.
#include "service_process.h"

#include <gtest/gtest.h>

namespace orvane::service::testing {
namespace {

// The accounts are static and shared by the tests, and their strings go to the request helpers as
// the token. What a test stores stays for the tests after it, so HoldingsRoundTrip, which expects
// exactly one holding for Alice, depends on the others leaving her none.
class ListsTest : public SharedBackendServiceTest<ListsTest> {
  public:
    static void SetUpService() {
        s_alice = register_account("alice@example.com", "alice password");
        s_bob = register_account("bob@example.com", "bobs password");
    }

  protected:
    // A body the service accepts, with fixed cost and date, so that a test can vary just the
    // symbol and shares or spoil one field of its own.
    static std::string holding_body(const std::string& symbol, double shares) {
        return nlohmann::json{{"symbol", symbol},
                              {"shares", shares},
                              {"costBasis", 10.5},
                              {"purchasedAt", "2024-05-01T00:00:00.000Z"}}
            .dump();
    }

    static inline std::string s_alice;
    static inline std::string s_bob;
};

// Keeps the order of the reply, so comparing with a vector checks order, duplicates and length at
// once. Each item must have a string symbol; an empty list gives an empty vector.
std::vector<std::string> symbols_of(const nlohmann::json& items) {
    std::vector<std::string> symbols;
    for (const auto& item : items)
        symbols.push_back(item["symbol"]);
    return symbols;
}

TEST_P(ListsTest, WatchlistKeepsOrderAndOneEntryPerSymbol) {
    auto http = client();
    // Five posts leave four entries: aapl is stored as AAPL in first place, and the later AAPL
    // neither adds a row nor moves it. The repeat still answers 200 with an item.
    for (const char* symbol : {"aapl", "^GSPC", "CL=F", "AAPL", "BRK.B"}) {
        const auto added = post_json(http, "/api/watchlist/items",
                                     nlohmann::json{{"symbol", symbol}}.dump(), s_alice);
        EXPECT_EQ(added.status, 200) << added.body;
        EXPECT_TRUE(added.body.contains("item"));
    }
    auto listed = get_json(http, "/api/watchlist/items", s_alice);
    ASSERT_EQ(listed.status, 200);
    EXPECT_EQ(symbols_of(listed.body["items"]),
              (std::vector<std::string>{"AAPL", "^GSPC", "CL=F", "BRK.B"}));

    // Deleting by the symbol as listed; a percent-encoded ^ and = arrive intact.
    const auto removed = delete_json(http, "/api/watchlist/items?symbol=%5EGSPC", s_alice);
    EXPECT_EQ(removed.status, 200) << removed.body;
    EXPECT_EQ(removed.body["removed"]["symbol"], "^GSPC");
    EXPECT_EQ(delete_json(http, "/api/watchlist/items?symbol=CL%3DF", s_alice).status, 200);
    // A second delete of the same symbol is a 404, so a client can tell a row that went from one
    // that was not there. The last check shows that the other entries kept their order.
    const auto again = delete_json(http, "/api/watchlist/items?symbol=CL%3DF", s_alice);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.body.value("error", ""), "symbol is not in the watchlist");
    EXPECT_EQ(symbols_of(get_json(http, "/api/watchlist/items", s_alice).body["items"]),
              (std::vector<std::string>{"AAPL", "BRK.B"}));
}

TEST_P(ListsTest, HoldingsRoundTrip) {
    auto http = client();
    const auto added = post_json(
        http, "/api/portfolio/holdings",
        R"({"symbol":" msft ","shares":0.25,"costBasis":0,"purchasedAt":"2024-05-01T00:00:00.000Z","notes":"gift"})",
        s_alice);
    ASSERT_EQ(added.status, 201) << added.body;
    // A reference into added.body, which lives to the end of the test. The whole object is
    // compared below with the listed and the removed row, so the three replies must agree in every
    // field.
    const auto& holding = added.body["holding"];
    EXPECT_TRUE(holding["id"].is_number_integer());
    // The symbol was sent in small letters with blanks around it and comes back trimmed and in
    // capitals. A cost of 0 is allowed, unlike 0 shares, and 0.25 has an exact binary form, so
    // plain equality holds.
    EXPECT_EQ(holding["symbol"], "MSFT");
    EXPECT_EQ(holding["shares"], 0.25);
    EXPECT_EQ(holding["costBasis"], 0.0);
    EXPECT_EQ(holding["purchasedAt"], "2024-05-01T00:00:00.000Z");
    EXPECT_EQ(holding["notes"], "gift");

    const auto listed = get_json(http, "/api/portfolio/holdings", s_alice);
    ASSERT_EQ(listed.status, 200);
    ASSERT_EQ(listed.body["holdings"].size(), 1u);
    EXPECT_EQ(listed.body["holdings"][0], holding);

    const auto id = std::to_string(holding["id"].get<std::int64_t>());
    const auto removed = delete_json(http, "/api/portfolio/holdings?id=" + id, s_alice);
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(removed.body["removed"], holding);
    EXPECT_TRUE(get_json(http, "/api/portfolio/holdings", s_alice).body["holdings"].empty());
    EXPECT_EQ(delete_json(http, "/api/portfolio/holdings?id=" + id, s_alice).status, 404);
}

TEST_P(ListsTest, HoldingValidationSaysWhatIsWrong) {
    auto http = client();
    struct Case {
        const char* body;
        const char* error;
    };
    // Each body breaks one field and keeps the others valid, so the message can only be about that
    // field. The error is compared in full, so a change of wording in the service must be made
    // here too.
    const Case cases[] = {
        {R"({"shares":1,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z"})",
         "symbol is required"},
        {R"({"symbol":"A","costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z"})",
         "shares is required"},
        {R"({"symbol":"A","shares":"1","costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z"})",
         "shares must be a number"},
        {R"({"symbol":"A","shares":0,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z"})",
         "shares must be a finite number greater than 0"},
        {R"({"symbol":"A","shares":-2,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z"})",
         "shares must be a finite number greater than 0"},
        // Beyond the range of a double: refused by the parser, so infinity never gets in.
        {R"({"symbol":"A","shares":1e400,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z"})",
         "request body is not valid JSON"},
        {R"({"symbol":"A","shares":1,"costBasis":-0.01,"purchasedAt":"2024-05-01T00:00:00.000Z"})",
         "costBasis must be a finite number of 0 or more"},
        {R"({"symbol":"A","shares":1,"costBasis":1})", "purchasedAt is required"},
        {R"({"symbol":"A","shares":1,"costBasis":1,"purchasedAt":"2024-02-30T00:00:00.000Z"})",
         "purchasedAt must be an ISO 8601 time such as 2024-05-01T00:00:00.000Z"},
        {R"({"symbol":"A","shares":1,"costBasis":1,"purchasedAt":"yesterday"})",
         "purchasedAt must be an ISO 8601 time such as 2024-05-01T00:00:00.000Z"},
        {R"({"symbol":"A B","shares":1,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z"})",
         "symbol must be 1 to 20 characters of letters, digits and . - ^ = _"},
        {R"({"symbol":"A","shares":1,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z","notes":7})",
         "notes must be a string"},
    };
    for (const auto& c : cases) {
        const auto reply = post_json(http, "/api/portfolio/holdings", c.body, s_alice);
        EXPECT_EQ(reply.status, 400) << c.body;
        EXPECT_EQ(reply.body.value("error", ""), c.error) << c.body;
    }
    auto long_notes = nlohmann::json::parse(holding_body("A", 1));
    // One character over the limit of 500, on a body that is valid otherwise.
    long_notes["notes"] = std::string(501, 'n');
    const auto reply = post_json(http, "/api/portfolio/holdings", long_notes.dump(), s_alice);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body.value("error", ""), "notes must be at most 500 characters");

    // A missing, empty, negative, fractional or oversized id is a malformed request and gets 400,
    // where a well formed id without a row gets 404 in the test above. The last one is far beyond
    // 64 bits and must not wrap round to some real id.
    for (const char* query :
         {"", "?id=", "?id=abc", "?id=-1", "?id=1.5", "?id=99999999999999999999999"}) {
        EXPECT_EQ(delete_json(http, std::string("/api/portfolio/holdings") + query, s_alice).status,
                  400)
            << query;
    }
    EXPECT_TRUE(get_json(http, "/api/portfolio/holdings", s_alice).body["holdings"].empty());
}

TEST_P(ListsTest, AnotherAccountsDataIsUntouchable) {
    auto http = client();
    ASSERT_EQ(post_json(http, "/api/watchlist/items", R"({"symbol":"NVDA"})", s_bob).status, 200);
    const auto bobs = post_json(http, "/api/portfolio/holdings", holding_body("NVDA", 3), s_bob);
    ASSERT_EQ(bobs.status, 201);
    // Bob's real id, so the 404 Alice gets below comes from ownership and not from a row that does
    // not exist.
    const auto bobs_id = std::to_string(bobs.body["holding"]["id"].get<std::int64_t>());

    // Alice sees none of it, and her deletes of Bob's rows are 404s that change nothing.
    const auto alice_items =
        symbols_of(get_json(http, "/api/watchlist/items", s_alice).body["items"]);
    EXPECT_EQ(std::count(alice_items.begin(), alice_items.end(), "NVDA"), 0);
    // The reply is held in a variable: a range-for over a member of a temporary reads freed memory.
    const auto alice_holdings = get_json(http, "/api/portfolio/holdings", s_alice);
    for (const auto& holding : alice_holdings.body["holdings"])
        EXPECT_NE(holding["symbol"], "NVDA");
    const auto foreign = delete_json(http, "/api/portfolio/holdings?id=" + bobs_id, s_alice);
    EXPECT_EQ(foreign.status, 404);
    EXPECT_EQ(foreign.body.value("error", ""), "no holding with this id");
    EXPECT_EQ(delete_json(http, "/api/watchlist/items?symbol=NVDA", s_alice).status, 404);

    // An exact list, not a search: this is the one test in the suite that adds to Bob's lists, so
    // NVDA must be there alone.
    EXPECT_EQ(symbols_of(get_json(http, "/api/watchlist/items", s_bob).body["items"]),
              (std::vector<std::string>{"NVDA"}));
    ASSERT_EQ(get_json(http, "/api/portfolio/holdings", s_bob).body["holdings"].size(), 1u);
}

TEST_P(ListsTest, EveryListCallNeedsAToken) {
    auto http = client();
    // The bodies and queries are well formed, so the token is the only thing to refuse. Braces run
    // the calls in the order written. The last entry sends a made-up token, the others send none.
    const std::vector<Reply> replies = {
        get_json(http, "/api/watchlist/items"),
        post_json(http, "/api/watchlist/items", R"({"symbol":"AAPL"})"),
        delete_json(http, "/api/watchlist/items?symbol=AAPL"),
        get_json(http, "/api/portfolio/holdings"),
        post_json(http, "/api/portfolio/holdings", holding_body("AAPL", 1)),
        delete_json(http, "/api/portfolio/holdings?id=1"),
        get_json(http, "/api/portfolio/holdings", "bogus-token"),
    };
    for (const auto& reply : replies) {
        EXPECT_EQ(reply.status, 401);
        EXPECT_FALSE(reply.body.value("error", "").empty());
    }
}

// TEST_P only registers a pattern; the tests run once the suite is instantiated with its
// parameters, which is left to this macro.
ORVANE_ON_BOTH_BACKENDS(ListsTest);

} // namespace
} // namespace orvane::service::testing
