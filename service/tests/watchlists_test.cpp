// An account's named watchlists and the symbols of each, end to end.
#include "service_process.h"

#include <gtest/gtest.h>

#include <map>

namespace orvane::service::testing {
namespace {

// Drives the lists through the HTTP routes alone. The helpers are static and open a client of
// their own for each call, so that a test needs to carry no more than the account's token.
class WatchlistsTest : public SharedBackendServiceTest<WatchlistsTest> {
  protected:
    // A fresh account for each test, so that lists made by one never meet another's limits.
    static std::string new_account() {
        // Static, so the number runs on from test to test: the tests of a backend share one
        // service, and an address registered twice would clash.
        static int count = 0;
        return register_account("lists" + std::to_string(++count) + "@example.com",
                                "lists password");
    }

    static nlohmann::json lists_of(const std::string& token) {
        auto http = client();
        const auto reply = get_json(http, "/api/watchlists", token);
        // ASSERT_EQ returns from a void function and so cannot be used in a helper with a result;
        // a wrong status is recorded here and the helper goes on.
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.body["lists"];
    }

    // Returns the names in the order the service lists them and checks on the way that the
    // positions are 0, 1, 2 and so on. Each comparison of names in the tests is therefore also a
    // check that no position is missing or used twice.
    static std::vector<std::string> names_of(const std::string& token) {
        std::vector<std::string> names;
        std::int64_t expected_position = 0;
        for (const auto& list : lists_of(token)) {
            EXPECT_EQ(list["position"], expected_position++) << list;
            names.push_back(list["name"]);
        }
        return names;
    }

    static std::int64_t create(const std::string& token, const std::string& name) {
        auto http = client();
        const auto reply =
            post_json(http, "/api/watchlists", nlohmann::json{{"name", name}}.dump(), token);
        EXPECT_EQ(reply.status, 201) << reply.body;
        return reply.body["list"].value("id", std::int64_t{0});
    }

    static std::string items_path(std::int64_t list_id) {
        return "/api/watchlists/" + std::to_string(list_id) + "/items";
    }

    // Takes a path rather than a list id, so that the same check reads a list by its id and the
    // default list by the single-list route. The symbols keep the order of the reply.
    static std::vector<std::string> symbols_in(const std::string& path, const std::string& token) {
        auto http = client();
        const auto reply = get_json(http, path, token);
        EXPECT_EQ(reply.status, 200) << path << " " << reply.body;
        std::vector<std::string> symbols;
        for (const auto& item : reply.body["items"])
            symbols.push_back(item["symbol"]);
        return symbols;
    }
};

using Names = std::vector<std::string>;

TEST_P(WatchlistsTest, ANewAccountHasItsDefaultListWhichTheSingleListRoutesMean) {
    const auto token = new_account();
    const auto lists = lists_of(token);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists[0]["id"].is_number_integer());
    EXPECT_EQ(lists[0]["name"], "Watchlist");
    EXPECT_EQ(lists[0]["position"], 0);
    EXPECT_EQ(lists[0]["isDefault"], true);

    // From here the default list is reached by two routes. Each of them adds one symbol, and both
    // must then show the two in the order they were added, which they could not do if the routes
    // kept separate lists.
    const auto by_id = items_path(lists[0]["id"]);
    auto http = client();
    ASSERT_EQ(post_json(http, "/api/watchlist/items", R"({"symbol":"aapl"})", token).status, 200);
    const auto added = post_json(http, by_id, R"({"symbol":"MSFT"})", token);
    ASSERT_EQ(added.status, 200);
    EXPECT_EQ(added.body["item"]["symbol"], "MSFT");
    EXPECT_TRUE(added.body["item"]["addedAt"].is_number_integer());
    EXPECT_EQ(symbols_in("/api/watchlist/items", token), (Names{"AAPL", "MSFT"}));
    EXPECT_EQ(symbols_in(by_id, token), (Names{"AAPL", "MSFT"}));
    // Removed by the single-list route and looked up by id, so the deletion too must reach the
    // same list.
    EXPECT_EQ(delete_json(http, "/api/watchlist/items?symbol=MSFT", token).status, 200);
    EXPECT_EQ(symbols_in(by_id, token), (Names{"AAPL"}));
}

TEST_P(WatchlistsTest, NamesAreTrimmedBoundedAndUniquePerAccountWhateverTheirCase) {
    const auto token = new_account();
    // name_or_error is the stored name when the status is 201 and the error text otherwise.
    struct Case {
        nlohmann::json body;
        int status;
        std::string name_or_error;
    };
    // 40 characters but 80 bytes, so a limit that counted bytes would refuse this name.
    const std::string forty_e_acute = [] {
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += "\u00e9"; // two bytes each: the limit counts characters
        return text;
    }();
    // The cases run in order on one account and lean on each other: a 409 needs the name that an
    // earlier 201 took, or "Watchlist", which the account starts with. "  Ideas \t" is stored as
    // "Ideas", so "ideas" and " IDEAS" both collide with it. The two pairs beyond ASCII show that
    // case is ignored there as well. Forty letters and two spaces make 42 characters, yet pass
    // because trimming comes before counting; for the same reason " \t " counts as empty.
    const Case cases[] = {
        {{{"name", "  Ideas \t"}}, 201, "Ideas"},
        {{{"name", "ideas"}}, 409, "A list with this name already exists"},
        {{{"name", " IDEAS"}}, 409, "A list with this name already exists"},
        {{{"name", "WATCHLIST"}}, 409, "A list with this name already exists"},
        {{{"name", "\u00c4rzte"}}, 201, "\u00c4rzte"},
        {{{"name", "\u00e4RZTE"}}, 409, "A list with this name already exists"},
        {{{"name", "\u03a3\u039f\u03a6\u0399\u0391"}}, 201, "\u03a3\u039f\u03a6\u0399\u0391"},
        {{{"name", "\u03c3\u03bf\u03c6\u03b9\u03b1"}}, 409, "A list with this name already exists"},
        {{{"name", forty_e_acute}}, 201, forty_e_acute},
        {{{"name", std::string(40, 'a') + "  "}}, 201, std::string(40, 'a')},
        {{{"name", std::string(41, 'b')}}, 400, "name must be 1 to 40 characters"},
        {{{"name", ""}}, 400, "name must be 1 to 40 characters"},
        {{{"name", " \t "}}, 400, "name must be 1 to 40 characters"},
        {{{"name", "tab\u0007bell"}}, 400, "name must not contain control characters"},
        {{{"name", 7}}, 400, "name must be a string"},
        {nlohmann::json::object(), 400, "name is required"},
    };
    auto http = client();
    for (const auto& c : cases) {
        const auto reply = post_json(http, "/api/watchlists", c.body.dump(), token);
        EXPECT_EQ(reply.status, c.status) << c.body;
        if (c.status == 201) {
            EXPECT_EQ(reply.body["list"]["name"], c.name_or_error) << c.body;
            EXPECT_EQ(reply.body["list"]["isDefault"], false);
        } else {
            EXPECT_EQ(reply.body.value("error", ""), c.name_or_error) << c.body;
        }
    }
    // The default list and the five names answered with 201, in order of creation: a refused name
    // leaves no list behind.
    EXPECT_EQ(names_of(token),
              (Names{"Watchlist", "Ideas", "\u00c4rzte", "\u03a3\u039f\u03a6\u0399\u0391",
                     forty_e_acute, std::string(40, 'a')}));
    // Unique per account only: another account may use the same name.
    EXPECT_EQ(post_json(http, "/api/watchlists", R"({"name":"ideas"})", new_account()).status, 201);
}

TEST_P(WatchlistsTest, AMoveShiftsTheListsBetweenAndPositionsStayDense) {
    const auto token = new_account();
    // The default list exists already, so its id is read from the listing; the other three come
    // from create(). The ids are kept under the first names and still hold after the renames
    // below.
    std::map<std::string, std::int64_t> ids{{"Watchlist", lists_of(token)[0]["id"]}};
    for (const char* name : {"A", "B", "C"})
        ids[name] = create(token, name);
    struct Move {
        const char* list;
        int position;
        Names order;
    };
    // Each move starts from the order the one before it left, beginning with Watchlist, A, B, C.
    // The position is the index the list has afterwards: moving A from 1 to 2 puts B at 1 and A at
    // 2. The rows cover both ends, both directions and, with A to 1, a move to the place the list
    // already has, which must succeed and change nothing.
    const Move moves[] = {
        {"C", 0, {"C", "Watchlist", "A", "B"}}, {"C", 3, {"Watchlist", "A", "B", "C"}},
        {"A", 2, {"Watchlist", "B", "A", "C"}}, {"Watchlist", 3, {"B", "A", "C", "Watchlist"}},
        {"A", 1, {"B", "A", "C", "Watchlist"}}, {"Watchlist", 0, {"Watchlist", "B", "A", "C"}},
    };
    auto http = client();
    for (const auto& move : moves) {
        const auto reply = patch_json(http, "/api/watchlists/" + std::to_string(ids[move.list]),
                                      nlohmann::json{{"position", move.position}}.dump(), token);
        ASSERT_EQ(reply.status, 200) << move.list << " to " << move.position << reply.body;
        EXPECT_EQ(reply.body["list"]["position"], move.position);
        EXPECT_EQ(names_of(token), move.order) << move.list << " to " << move.position;
    }

    // A rename and a move in one; a list may take its own name in another case.
    const auto a_path = "/api/watchlists/" + std::to_string(ids["A"]);
    // Trimmed, the new name is "a", which differs from "A" only in case. The uniqueness check must
    // leave out the list being renamed, or this would be answered with 409.
    const auto both = patch_json(http, a_path, R"({"name":"  a  ","position":3})", token);
    ASSERT_EQ(both.status, 200) << both.body;
    // Compares the whole object, so a field added to the reply or left out of it fails here.
    EXPECT_EQ(
        both.body["list"],
        (nlohmann::json{{"id", ids["A"]}, {"name", "a"}, {"position", 3}, {"isDefault", false}}));
    EXPECT_EQ(names_of(token), (Names{"Watchlist", "B", "C", "a"}));

    struct Refusal {
        const char* body;
        int status;
        const char* error;
    };
    // The account has four lists, so 3 is the last valid position. "b" and "C " collide with the
    // lists B and C once case and outer spaces are ignored. A null name counts as not given, so
    // that body is refused like an empty one.
    const Refusal refusals[] = {
        {R"({"position":4})", 400, "position must be from 0 to 3"},
        {R"({"position":-1})", 400, "position must be from 0 to 3"},
        {R"({"position":1.5})", 400, "position must be a whole number"},
        {R"({"position":"1"})", 400, "position must be a whole number"},
        {R"({"name":"","position":0})", 400, "name must be 1 to 40 characters"},
        // Refused as a whole: the valid move does not happen either.
        {R"({"name":"b","position":0})", 409, "A list with this name already exists"},
        {R"({"name":"C "})", 409, "A list with this name already exists"},
        {R"({})", 400, "name or position is required"},
        {R"({"name":null})", 400, "name or position is required"},
    };
    for (const auto& refusal : refusals) {
        const auto reply = patch_json(http, a_path, refusal.body, token);
        EXPECT_EQ(reply.status, refusal.status) << refusal.body;
        EXPECT_EQ(reply.body.value("error", ""), refusal.error) << refusal.body;
    }
    // The same order as before the refusals, so none of them changed a name or a position.
    EXPECT_EQ(names_of(token), (Names{"Watchlist", "B", "C", "a"}));
}

TEST_P(WatchlistsTest, ADeleteTakesTheItemsAndClosesTheGapButTheDefaultListStays) {
    const auto token = new_account();
    const std::int64_t default_id = lists_of(token)[0]["id"];
    create(token, "X");
    const auto y = create(token, "Y");
    create(token, "Z");
    auto http = client();
    // Y gets a symbol so that the delete below has to deal with a list that is not empty.
    ASSERT_EQ(post_json(http, items_path(y), R"({"symbol":"SPY"})", token).status, 200);

    const auto removed = delete_json(http, "/api/watchlists/" + std::to_string(y), token);
    ASSERT_EQ(removed.status, 200) << removed.body;
    // The reply describes the list as it was before it went: Watchlist, X, Y, Z puts Y at 2. Z
    // then moves from 3 to 2, which names_of() checks.
    EXPECT_EQ(removed.body["removed"],
              (nlohmann::json{{"id", y}, {"name", "Y"}, {"position", 2}, {"isDefault", false}}));
    EXPECT_EQ(names_of(token), (Names{"Watchlist", "X", "Z"}));
    // The items went with their list, so the path answers 404 rather than an empty array. A second
    // delete of the same id is a 404 too, not a repeated success.
    EXPECT_EQ(get_json(http, items_path(y), token).status, 404);
    EXPECT_EQ(delete_json(http, "/api/watchlists/" + std::to_string(y), token).status, 404);
    // Its name is free again.
    create(token, "y");

    // The default list cannot go, wherever it stands.
    ASSERT_EQ(patch_json(http, "/api/watchlists/" + std::to_string(default_id),
                         R"({"position":2,"name":"Main"})", token)
                  .status,
              200);
    // By now the list is called "Main" and stands third, so the refusal can depend neither on its
    // name nor on position 0.
    const auto refused = delete_json(http, "/api/watchlists/" + std::to_string(default_id), token);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body.value("error", ""), "The default list cannot be deleted");
    EXPECT_EQ(names_of(token), (Names{"X", "Z", "Main", "y"}));
}

TEST_P(WatchlistsTest, AnotherAccountsListIsAsUnknownAsNoListAtAll) {
    const auto bob = new_account();
    const auto alice = new_account();
    const auto bobs = create(bob, "Bob's");
    auto http = client();
    // NVDA is the symbol the other account tries to remove below. Because it is really there, that
    // call could succeed if the owner of the list were not checked.
    ASSERT_EQ(post_json(http, items_path(bobs), R"({"symbol":"NVDA"})", bob).status, 200);

    // One id that exists but belongs to the other account, then ids that match no list or are not
    // plain whole numbers. All must get the same status and text, so that a reply does not tell
    // whether somebody else's list exists.
    for (const std::string& id : {std::to_string(bobs), std::string("999999999"), std::string("0"),
                                  std::string("-1"), std::string("abc"), std::string("1e3")}) {
        const auto list_path = "/api/watchlists/" + id;
        const auto item_path = list_path + "/items";
        const std::vector<Reply> replies = {
            get_json(http, item_path, alice),
            post_json(http, item_path, R"({"symbol":"AAPL"})", alice),
            delete_json(http, item_path + "?symbol=NVDA", alice),
            patch_json(http, list_path, R"({"name":"Mine"})", alice),
            delete_json(http, list_path, alice),
        };
        for (const auto& reply : replies) {
            EXPECT_EQ(reply.status, 404) << id << " " << reply.body;
            EXPECT_EQ(reply.body.value("error", ""), "no list with this id") << id;
        }
    }
    // A 404 alone does not prove that nothing happened, so the lists of both accounts and the
    // symbol in Bob's are read back.
    EXPECT_EQ(names_of(alice), (Names{"Watchlist"}));
    EXPECT_EQ(names_of(bob), (Names{"Watchlist", "Bob's"}));
    EXPECT_EQ(symbols_in(items_path(bobs), bob), (Names{"NVDA"}));
}

TEST_P(WatchlistsTest, EachListKeepsItsOwnSymbolsUnderTheSingleListsRules) {
    const auto token = new_account();
    const auto ideas = items_path(create(token, "Ideas"));
    auto http = client();
    for (const char* symbol : {" tsla ", "^GSPC", "TSLA", "BRK.B"})
        EXPECT_EQ(post_json(http, ideas, nlohmann::json{{"symbol", symbol}}.dump(), token).status,
                  200)
            << symbol;
    // The default list gets TSLA as well, so that removing it from Ideas below can show whether
    // the two lists are separate.
    ASSERT_EQ(post_json(http, "/api/watchlist/items", R"({"symbol":"TSLA"})", token).status, 200);
    // Four additions leave three entries. " tsla " is trimmed and stored in capitals, so the later
    // "TSLA" is the same symbol: it is answered with 200 and the entry keeps its first place.
    EXPECT_EQ(symbols_in(ideas, token), (Names{"TSLA", "^GSPC", "BRK.B"}));

    const auto bad = post_json(http, ideas, R"({"symbol":"A B"})", token);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body.value("error", ""),
              "symbol must be 1 to 20 characters of letters, digits and . - ^ = _");
    EXPECT_EQ(post_json(http, ideas, R"({})", token).body.value("error", ""), "symbol is required");
    // The symbol to remove is passed in the query, and this path has none.
    EXPECT_EQ(delete_json(http, ideas, token).body.value("error", ""), "symbol is required");

    // Removing from one list leaves the other as it was.
    const auto removed = delete_json(http, ideas + "?symbol=%5EGSPC", token);
    EXPECT_EQ(removed.status, 200);
    // The caret travels as %5E in the URL and must be decoded before the symbol is looked up.
    EXPECT_EQ(removed.body["removed"]["symbol"], "^GSPC");
    // The symbol is normalised on removal as it is on adding: "tsla" removes TSLA, which is why
    // the next call, in capitals, finds nothing and gets 404.
    EXPECT_EQ(delete_json(http, ideas + "?symbol=tsla", token).status, 200);
    const auto again = delete_json(http, ideas + "?symbol=TSLA", token);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.body.value("error", ""), "symbol is not in the watchlist");
    EXPECT_EQ(symbols_in(ideas, token), (Names{"BRK.B"}));
    EXPECT_EQ(symbols_in("/api/watchlist/items", token), (Names{"TSLA"}));
}

TEST_P(WatchlistsTest, AnAccountHoldsAtMost50ListsOf500SymbolsEach) {
    const auto token = new_account();
    std::int64_t last = 0;
    // Starts at 1 because the default list counts towards the limit: 49 new lists and that one
    // make 50.
    for (int i = 1; i < 50; ++i)
        last = create(token, "List " + std::to_string(i));
    auto http = client();
    const auto over = post_json(http, "/api/watchlists", R"({"name":"One more"})", token);
    EXPECT_EQ(over.status, 400);
    EXPECT_EQ(over.body.value("error", ""), "You can have at most 50 lists");
    EXPECT_EQ(lists_of(token).size(), 50u);
    // Deleting one list must make room for exactly the name that was just refused, so the limit is
    // on the lists an account has now, not on how many it ever created.
    ASSERT_EQ(delete_json(http, "/api/watchlists/" + std::to_string(last), token).status, 200);
    const auto room = create(token, "One more");

    const auto path = items_path(room);
    // Adds S0 to S499, which fills the list to its limit. ASSERT_EQ ends the test at the first
    // failure, as the checks after the loop mean nothing for a list that is not full.
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(
            post_json(http, path, nlohmann::json{{"symbol", "S" + std::to_string(i)}}.dump(), token)
                .status,
            200);
    }
    const auto full = post_json(http, path, R"({"symbol":"EXTRA"})", token);
    EXPECT_EQ(full.status, 400);
    EXPECT_EQ(full.body.value("error", ""), "This list is full");
    // A symbol already listed is answered with its entry; the limit is per list.
    EXPECT_EQ(post_json(http, path, R"({"symbol":"s42"})", token).status, 200);
    // EXTRA was refused by the full list but fits in the default list of the same account.
    EXPECT_EQ(post_json(http, "/api/watchlist/items", R"({"symbol":"EXTRA"})", token).status, 200);
    // Still 500: the refused EXTRA was not stored, and "s42" matched the existing S42 instead of
    // adding an entry.
    EXPECT_EQ(symbols_in(path, token).size(), 500u);
}

TEST_P(WatchlistsTest, EveryListCallNeedsAToken) {
    auto http = client();
    // The first six calls send no token and the last one sends a token that was not issued. List 1
    // need not exist or belong to anyone here: the expected answer is 401 and not 404, so the
    // token has to be checked before the list is looked up.
    const std::vector<Reply> replies = {
        get_json(http, "/api/watchlists"),
        post_json(http, "/api/watchlists", R"({"name":"Ideas"})"),
        patch_json(http, "/api/watchlists/1", R"({"name":"Ideas"})"),
        delete_json(http, "/api/watchlists/1"),
        get_json(http, "/api/watchlists/1/items"),
        post_json(http, "/api/watchlists/1/items", R"({"symbol":"AAPL"})"),
        delete_json(http, "/api/watchlists/1/items?symbol=AAPL", "bogus-token"),
    };
    for (const auto& reply : replies) {
        EXPECT_EQ(reply.status, 401);
        EXPECT_FALSE(reply.body.value("error", "").empty());
    }
}

// TEST_P only defines the tests; without this instantiation none of those above would run.
ORVANE_ON_BOTH_BACKENDS(WatchlistsTest);

} // namespace
} // namespace orvane::service::testing
