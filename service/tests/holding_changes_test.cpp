// Holdings changed in place and added in batches, the bounds every holding is held to on
// each of those roads, and the watchlist's size.
#include "service_process.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orvane::service::testing {
namespace {

// Today and the day after tomorrow in UTC, as YYYY-MM-DD.
std::string utc_day(int days_from_today) {
    // Rounds down to midnight UTC before adding days, so the result does not depend on the local
    // time zone.
    const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) +
                     std::chrono::days(days_from_today);
    const std::chrono::year_month_day date{day};
    char text[16];
    // The chrono parts are class types and cannot be passed to a printf style function, hence the
    // explicit conversions. Ten characters and the terminator fit in the buffer of 16.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int{date.year()}, unsigned{date.month()},
                  unsigned{date.day()});
    return text;
}

// A body the service accepts as it stands. Tests change one member, so that a refusal can be put
// down to that member.
nlohmann::json holding(const std::string& symbol, double shares = 1) {
    return {{"symbol", symbol},
            {"shares", shares},
            {"costBasis", 10.5},
            {"purchasedAt", "2024-05-01T00:00:00.000Z"},
            {"notes", "lot"}};
}

// The accounts are registered in SetUpService and their tokens kept in static members shared by
// the tests. Rows added for the owner therefore stay visible to later tests, which look them up by
// id; tests that count rows register an account of their own.
class HoldingChangesTest : public SharedBackendServiceTest<HoldingChangesTest> {
  public:
    static void SetUpService() {
        s_owner = register_account("owner@example.com", "owners password");
        s_other = register_account("other@example.com", "others password");
    }

  protected:
    static Reply patch_json(const std::string& path, const std::string& body,
                            const std::string& token) {
        // Qualified because the member of the same name hides the free function; unqualified, the
        // call would not find it.
        auto http = client();
        return testing::patch_json(http, path, body, token);
    }

    // Returns the holding as the service answered it, with its id and normalised values, for
    // comparison with later answers.
    static nlohmann::json add(const nlohmann::json& body, const std::string& token) {
        auto http = client();
        const auto added = post_json(http, "/api/portfolio/holdings", body.dump(), token);
        EXPECT_EQ(added.status, 201) << added.body;
        return added.body["holding"];
    }

    static nlohmann::json listed(const std::string& token) {
        auto http = client();
        return get_json(http, "/api/portfolio/holdings", token).body["holdings"];
    }

    static inline std::string s_owner;
    static inline std::string s_other;
};

TEST_P(HoldingChangesTest, APatchChangesThePositionAndKeepsIdSymbolAndCreatedTime) {
    const auto before = add(holding("MSFT"), s_owner);
    const auto path = "/api/portfolio/holdings/" + std::to_string(before["id"].get<std::int64_t>());
    // Naming the symbol is allowed as long as it normalises to the stored one: "msft" matches
    // MSFT. A cost of 0 is accepted, and midnight at +02:00 falls on the day before in UTC.
    const auto patched = patch_json(
        path,
        R"({"symbol":"msft","shares":2.5,"costBasis":0,"purchasedAt":"2024-06-01T00:00:00+02:00","notes":null})",
        s_owner);
    ASSERT_EQ(patched.status, 200) << patched.body;
    // There is no notes member here: null removes the note, and a holding without one is answered
    // without the key. The whole objects are compared, so an extra member would fail too.
    const nlohmann::json expected = {{"id", before["id"]},
                                     {"symbol", "MSFT"},
                                     {"shares", 2.5},
                                     {"costBasis", 0.0},
                                     {"purchasedAt", "2024-05-31T22:00:00.000Z"},
                                     {"createdAt", before["createdAt"]}};
    EXPECT_EQ(patched.body, expected);
    bool found = false;
    // The list is read back as well, to show that the change was stored and not merely echoed.
    for (const auto& row : listed(s_owner)) {
        if (row["id"] == before["id"]) {
            EXPECT_EQ(row, expected);
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_P(HoldingChangesTest, APatchIsRefusedWithTheAddsTextsAndChangesNothing) {
    const auto before = add(holding("NVDA"), s_owner);
    const auto id = std::to_string(before["id"].get<std::int64_t>());
    const auto others = add(holding("NVDA"), s_other);
    const auto others_id = std::to_string(others["id"].get<std::int64_t>());
    // Left without braces so that another member can be put in front. Its cost and notes differ
    // from those of the stored rows, so a patch that slipped through would show in the comparison
    // afterwards.
    const std::string good =
        R"("shares":1,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z","notes":"x")";
    struct Case {
        std::string id;
        std::string body;
        int status;
        std::string error;
    };
    // Another account's id gets the same answer as one that does not exist, so the reply does not
    // reveal which ids are in use. Ids that are not positive whole numbers also give 404, not 400.
    // Leaving a member out is refused even where null is allowed, as with notes: a patch must
    // state the whole position.
    const Case cases[] = {
        {others_id, "{" + good + "}", 404, "no holding with this id"},
        {"999999999", "{" + good + "}", 404, "no holding with this id"},
        {"abc", "{" + good + "}", 404, "no holding with this id"},
        {"-1", "{" + good + "}", 404, "no holding with this id"},
        {"1.5", "{" + good + "}", 404, "no holding with this id"},
        {id, R"({"symbol":"AAPL",)" + good + "}", 400, "symbol cannot be changed"},
        {id, R"({"symbol":7,)" + good + "}", 400, "symbol must be a string"},
        {id, R"({"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z","notes":null})", 400,
         "shares is required"},
        {id, R"({"shares":1,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z"})", 400,
         "notes is required"},
        {id, R"({"shares":0,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z","notes":null})",
         400, "shares must be a finite number greater than 0"},
        {id,
         R"({"shares":1e12,"costBasis":1,"purchasedAt":"2024-05-01T00:00:00.000Z","notes":null})",
         400, "shares must be less than 1000000000000"},
        {id,
         R"({"shares":1,"costBasis":1e12,"purchasedAt":"2024-05-01T00:00:00.000Z","notes":null})",
         400, "costBasis must be less than 1000000000000"},
        {id, R"({"shares":1,"costBasis":1,"purchasedAt":"2024-05-01","notes":null})", 400,
         "purchasedAt must be an ISO 8601 time such as 2024-05-01T00:00:00.000Z"},
        {id,
         R"({"shares":1,"costBasis":1,"purchasedAt":")" + utc_day(2) +
             R"(T00:00:00.000Z","notes":null})",
         400, "Purchase date cannot be in the future"},
        {id, "[]", 400, "request body must be a JSON object"},
    };
    for (const auto& c : cases) {
        const auto reply = patch_json("/api/portfolio/holdings/" + c.id, c.body, s_owner);
        EXPECT_EQ(reply.status, c.status) << c.id << " " << c.body;
        EXPECT_EQ(reply.body.value("error", ""), c.error) << c.id << " " << c.body;
    }
    for (const auto& row : listed(s_owner)) {
        if (row["id"] == before["id"]) {
            EXPECT_EQ(row, before);
        }
    }
    // This is the only test that adds rows for the second account, so exactly one is expected.
    ASSERT_EQ(listed(s_other).size(), 1u);
    EXPECT_EQ(listed(s_other)[0], others);
    // The request is good apart from the missing token, so 401 can only come from that.
    EXPECT_EQ(patch_json("/api/portfolio/holdings/" + id, "{" + good + "}", "").status, 401);
}

TEST_P(HoldingChangesTest, EveryRoadIntoTheHoldingsHoldsTheSameBounds) {
    const auto token = register_account("bounds@example.com", "bounds password");
    auto http = client();
    struct Case {
        const char* member;
        nlohmann::json value;
        const char* error; // nullptr: accepted
    };
    // Each limit is tried from its near side where an accepted value is useful: tomorrow passes at
    // midnight UTC, the day after is refused.
    const Case cases[] = {
        {"shares", 999999999999.0, nullptr},
        {"shares", 1e12, "shares must be less than 1000000000000"},
        {"costBasis", 1e12, "costBasis must be less than 1000000000000"},
        {"purchasedAt", utc_day(1) + "T00:00:00.000Z", nullptr},
        {"purchasedAt", utc_day(2) + "T00:00:00.000Z", "Purchase date cannot be in the future"},
        {"notes", std::string(501, 'n'), "notes must be at most 500 characters"},
    };
    for (const auto& c : cases) {
        auto body = holding("IBM");
        body[c.member] = c.value;
        const auto added = post_json(http, "/api/portfolio/holdings", body.dump(), token);
        EXPECT_EQ(added.status, c.error ? 400 : 201) << body;
        EXPECT_EQ(added.body.value("error", ""), c.error ? c.error : "") << body;
        // Two objects in braces become a JSON array. The valid row goes first, so the error must
        // name row 2, counting from 1, and carry the same text as the single add.
        const auto batch =
            post_json(http, "/api/portfolio/holdings/batch",
                      nlohmann::json{{"holdings", {holding("IBM"), body}}}.dump(), token);
        EXPECT_EQ(batch.status, c.error ? 400 : 201) << body;
        if (c.error) {
            EXPECT_EQ(batch.body.value("error", ""), std::string("Row 2: ") + c.error);
        }
    }
    // Stored in the one form, whatever form it came in.
    auto offset = holding("IBM");
    // Lower case t, no seconds, and an offset that takes 09:30 back to exactly 00:00 UTC.
    offset["purchasedAt"] = "2024-05-01t09:30+09:30";
    EXPECT_EQ(add(offset, token)["purchasedAt"], "2024-05-01T00:00:00.000Z");
}

TEST_P(HoldingChangesTest, ABatchIsStoredWholeInOrderOrNotAtAll) {
    const auto token = register_account("batch@example.com", "batch password");
    auto http = client();
    std::vector<nlohmann::json> rows;
    // Each symbol is different, so the order of the answer can be checked row by row. Shares start
    // at 1 because 0 would be refused.
    for (int i = 0; i < 1000; ++i)
        rows.push_back(holding("S" + std::to_string(i), i + 1));
    const auto stored = post_json(http, "/api/portfolio/holdings/batch",
                                  nlohmann::json{{"holdings", rows}}.dump(), token);
    ASSERT_EQ(stored.status, 201) << stored.body;
    const auto& holdings = stored.body["holdings"];
    ASSERT_EQ(holdings.size(), 1000u);
    for (std::size_t i = 0; i < holdings.size(); ++i) {
        EXPECT_EQ(holdings[i]["symbol"], "S" + std::to_string(i));
        if (i > 0) {
            // Ids rise with the position in the request.
            EXPECT_GT(holdings[i]["id"], holdings[i - 1]["id"]);
        }
    }
    // The list gives the rows in the same order as the batch did.
    EXPECT_EQ(listed(token), holdings);

    struct Case {
        nlohmann::json body;
        const char* error;
    };
    auto bad_row = rows;
    // Index 41 is reported as row 42. The 41 valid rows before it must not be stored either, which
    // the final count confirms.
    bad_row[41]["shares"] = -1;
    auto missing = rows;
    missing[999].erase("costBasis");
    auto not_object = rows;
    not_object[2] = "AAPL";
    const Case cases[] = {
        {{{"holdings", bad_row}}, "Row 42: shares must be a finite number greater than 0"},
        {{{"holdings", missing}}, "Row 1000: costBasis is required"},
        {{{"holdings", not_object}}, "Row 3: each holding must be a JSON object"},
        {{{"holdings", nlohmann::json::array()}}, "holdings must hold 1 to 10000 entries"},
        {{{"holdings", holding("A")}}, "holdings must be an array"},
        {nlohmann::json::object(), "holdings is required"},
    };
    for (const auto& c : cases) {
        const auto refused = post_json(http, "/api/portfolio/holdings/batch", c.body.dump(), token);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.body.value("error", ""), c.error);
    }
    // Still the first batch alone: no refused one left a row behind.
    EXPECT_EQ(listed(token).size(), 1000u);
}

TEST_P(HoldingChangesTest, OnlyTheBatchRouteTakesLargeBodies) {
    const auto token = register_account("large@example.com", "large password");
    auto http = client();
    // Exactly the largest number of rows a batch may hold.
    std::vector<nlohmann::json> rows(10000, holding("BIG"));
    for (auto& row : rows)
        row["notes"] = "a note of some length to fill the body";
    const auto body = nlohmann::json{{"holdings", rows}}.dump();
    // Makes sure the body is over the ordinary limit; otherwise neither the success here nor the
    // 413 on the single route below would prove anything.
    ASSERT_GT(body.size(), 64u * 1024);
    const auto stored = post_json(http, "/api/portfolio/holdings/batch", body, token);
    EXPECT_EQ(stored.status, 201);
    EXPECT_EQ(stored.body["holdings"].size(), 10000u);

    // One row more, 10001, is turned down for its count with 400. The body is still well under 4
    // MiB, so its size is not the cause.
    rows.push_back(holding("BIG"));
    const auto too_many = post_json(http, "/api/portfolio/holdings/batch",
                                    nlohmann::json{{"holdings", rows}}.dump(), token);
    EXPECT_EQ(too_many.status, 400);
    EXPECT_EQ(too_many.body.value("error", ""), "holdings must hold 1 to 10000 entries");

    // Oversized requests get a client of their own, so a connection cut short by the refusal
    // cannot disturb the next request.
    auto over = client();
    // Blanks alone are not valid JSON, so a 413 instead of a 400 shows that size is judged before
    // content.
    const auto refused = post_json(over, "/api/portfolio/holdings/batch",
                                   std::string(4 * 1024 * 1024 + 1, ' '), token);
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.body.value("error", ""), "Request body is larger than 4 MiB");
    // Every other route keeps its limit.
    auto single = client();
    // The very body the batch route has just accepted.
    const auto one = post_json(single, "/api/portfolio/holdings", body, token);
    EXPECT_EQ(one.status, 413);
    EXPECT_EQ(one.body.value("error", ""), "Request body is larger than 64 KiB");
    EXPECT_EQ(listed(token).size(), 10000u);
}

TEST_P(HoldingChangesTest, AWatchlistHoldsAtMost500Symbols) {
    const auto token = register_account("full@example.com", "full password");
    auto http = client();
    for (int i = 0; i < 500; ++i) {
        // ASSERT ends the test at the first failure; a list that is not full would make the checks
        // below meaningless.
        ASSERT_EQ(post_json(http, "/api/watchlist/items",
                            nlohmann::json{{"symbol", "W" + std::to_string(i)}}.dump(), token)
                      .status,
                  200);
    }
    const auto full = post_json(http, "/api/watchlist/items", R"({"symbol":"ONEMORE"})", token);
    EXPECT_EQ(full.status, 400);
    EXPECT_EQ(full.body.value("error", ""), "This list is full");
    // A symbol already listed is still answered with its entry, and a removal makes room.
    EXPECT_EQ(post_json(http, "/api/watchlist/items", R"({"symbol":"w7"})", token).status, 200);
    // Entry W7 goes and ONEMORE takes its place, so the final count is 500 again. Adding "w7"
    // above made no second entry, or the count would be off.
    EXPECT_EQ(delete_json(http, "/api/watchlist/items?symbol=W7", token).status, 200);
    EXPECT_EQ(post_json(http, "/api/watchlist/items", R"({"symbol":"ONEMORE"})", token).status,
              200);
    EXPECT_EQ(get_json(http, "/api/watchlist/items", token).body["items"].size(), 500u);
}

// A TEST_P suite runs only when instantiated; this line supplies the backends.
ORVANE_ON_BOTH_BACKENDS(HoldingChangesTest);

} // namespace
} // namespace orvane::service::testing
