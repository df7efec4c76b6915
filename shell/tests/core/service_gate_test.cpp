/*
 * Checks that requests to one local origin wait in a ServiceGate until it is opened, while other
 * calls pass straight through. The tests wrap an EchoService, which answers inside the call
 * itself, so an answer found right after gate.call shows the call was passed on, and a missing one
 * shows it was held. The list of seen calls belongs to the test and the service only refers to it,
 * so it is declared before the gate and outlives it.
 */
#include "service_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

// Answers each call at once with the URL it was given, and notes the calls in order.
class EchoService final : public Service {
  public:
    explicit EchoService(std::vector<std::string>& seen) : m_seen(seen) {}
    std::vector<std::string> operations() const override {
        return {"http.fetch", "http.fetch_send"};
    }
    void call(std::string_view op, const nlohmann::json& args, Reply reply) override {
        // The checks run before the value is read because the cases pass null, an empty object and
        // the number 3000; get<std::string>() would throw on the number.
        const bool has_url = args.is_object() && args.contains("url") && args["url"].is_string();
        const std::string url = has_url ? args["url"].get<std::string>() : "";
        m_seen.push_back(std::string(op) + " " + url);
        reply(nlohmann::json(url));
    }

  private:
    std::vector<std::string>& m_seen;
};

TEST(ServiceGate, HoldsOnlyRequestsOpenedToTheLocalOrigin) {
    struct Case {
        const char* op;
        nlohmann::json args;
        bool held;
    };
    const Case cases[] = {
        {"http.fetch", {{"url", "http://localhost:3000/api/quote/batch?symbols=AAPL"}}, true},
        {"http.fetch", {{"url", "HTTP://LOCALHOST:3000/"}}, true},
        {"http.fetch", {{"url", "http://localhost:3000"}}, true},
        {"http.fetch", {{"url", "http://localhost:3001/api"}}, false},
        {"http.fetch", {{"url", "http://127.0.0.1:3000/api"}}, false},
        {"http.fetch", {{"url", "https://localhost:3000/api"}}, false},
        {"http.fetch", {{"url", "data:text/plain,hi"}}, false},
        {"http.fetch", {{"url", 3000}}, false},
        {"http.fetch", nlohmann::json::object(), false},
        {"http.fetch", nullptr, false},
        // A send follows an opened request's answer, so it never needs holding.
        {"http.fetch_send", {{"rid", 1}, {"url", "http://localhost:3000/"}}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        // A fresh gate for each case, so held() is 1 or 0 for this call alone.
        ServiceGate gate(std::make_unique<EchoService>(seen), "http://localhost:3000");
        int answers = 0;
        gate.call(c.op, c.args, [&](Result<nlohmann::json>) { ++answers; });
        EXPECT_EQ(gate.held(), c.held ? 1u : 0u) << c.args.dump();
        EXPECT_EQ(answers, c.held ? 0 : 1) << c.args.dump();
    }
}

TEST(ServiceGate, OpeningLetsHeldRequestsGoInOrderAndLaterOnesAtOnce) {
    std::vector<std::string> seen;
    ServiceGate gate(std::make_unique<EchoService>(seen), "http://localhost:3000");
    std::vector<std::string> answered;
    const auto fetch = [&](const char* url) {
        gate.call("http.fetch", {{"url", url}}, [&answered](Result<nlohmann::json> r) {
            answered.push_back(r.value().get<std::string>());
        });
    };
    // The gate keeps /a and /b, so the data: URL between them overtakes both and is answered
    // first.
    fetch("http://localhost:3000/a");
    fetch("data:,x");
    fetch("http://localhost:3000/b");
    EXPECT_EQ(answered, std::vector<std::string>{"data:,x"});

    gate.open();
    EXPECT_EQ(answered, (std::vector<std::string>{"data:,x", "http://localhost:3000/a",
                                                  "http://localhost:3000/b"}));
    fetch("http://localhost:3000/c");
    EXPECT_EQ(answered.back(), "http://localhost:3000/c");
    EXPECT_EQ(gate.held(), 0u);
    // Three fetches before /c plus /c itself: a held request reaches the service once, not again
    // on opening.
    EXPECT_EQ(seen.size(), 4u);
}

} // namespace
} // namespace orvane
