/*
 * Tests who may call what over the bridge. Grant.check looks at the caller's window, frame URL and
 * frame level and at the operation name, and returns a refusal or nothing. BridgeRouter asks the
 * grant first and then looks for a service in the ServiceRegistry, answering with an error if
 * either step fails. The permission sets are the common table: the grant admits both of their
 * lists, but the registry takes services just for the offered names.
 */
#include "bridge_operations.h"
#include "bridge_router.h"
#include "grant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

namespace orvane {
namespace {

// The window label that may call, and the origins that count as the shell's own content.
const Grant kGrant("main", {"orvane://app"});
// A caller that passes, in the order window label, frame URL, top frame or not; tests of operation
// names use it so that the name alone decides.
const CallContext kShellContent{"main", "orvane://app/", true};

struct CallerCase {
    const char* what;
    CallContext context;
    bool allowed;
};

TEST(Grant, AdmitsOnlyTheTopFrameOfTheShellsContentInWindowMain) {
    const CallerCase cases[] = {
        {"shell document", {"main", "orvane://app/", true}, true},
        {"shell document, deep path", {"main", "orvane://app/quote?s=NVDA#x", true}, true},
        {"frame of the shell's content", {"main", "orvane://app/", false}, false},
        {"another window", {"settings", "orvane://app/", true}, false},
        {"window label differs in case", {"Main", "orvane://app/", true}, false},
        {"no window label", {"", "orvane://app/", true}, false},
        {"remote page", {"main", "http://127.0.0.1:8080/", true}, false},
        {"look-alike host", {"main", "orvane://app.evil/", true}, false},
        {"look-alike port", {"main", "orvane://app:1/", true}, false},
        {"other host of the scheme", {"main", "orvane://other/", true}, false},
        {"origin without a path", {"main", "orvane://app", true}, false},
        {"empty frame URL", {"main", "", true}, false},
        {"dev server in a release build", {"main", "http://localhost:1420/", true}, false},
    };
    for (const CallerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // check returns the refusal, so an empty optional means allowed; hence the negation.
        EXPECT_EQ(!kGrant.check(c.context, "opener.open_url").has_value(), c.allowed);
    }
}

TEST(Grant, CountsTheDevServerAsLocalWhenConfigured) {
    const Grant dev("main", {"orvane://app", "http://localhost:1420"});
    EXPECT_FALSE(dev.check({"main", "http://localhost:1420/", true}, "opener.open_url"));
    EXPECT_TRUE(dev.check({"main", "http://localhost:14200/", true}, "opener.open_url"));
}

TEST(Grant, AllowsTheOperationsOfTheGrantedSetsOnly) {
    for (const char* op :
         {"http.fetch", "http.fetch_send", "http.fetch_read_body", "http.fetch_cancel",
          "http.fetch_cancel_body", "opener.open_url", "notification.is_permission_granted",
          "notification.request_permission", "notification.notify", "secrets.get", "secrets.set",
          "secrets.delete", "app.version", "window.title", "opener.reveal_item_in_dir",
          "export.save_csv"}) {
        EXPECT_FALSE(kGrant.check(kShellContent, op)) << op;
    }
    // Besides foreign operations these are near misses, such as a bare prefix, a name cut short or
    // one with something added, so names must match in full.
    for (const char* op :
         {"opener.open_path", "shell.execute", "fs.read_file", "http", "http.", "export.save",
          "export.save_csv.x", "secrets.list", "notification.notify2", ""}) {
        auto refusal = kGrant.check(kShellContent, op);
        ASSERT_TRUE(refusal) << op;
        // rfind with position 0 can match at the start alone, so this asks whether the message
        // begins with the operation and the words that follow.
        EXPECT_EQ(refusal->message.rfind(std::string(op) + " not allowed", 0), 0u)
            << refusal->message;
    }
}

TEST(Grant, PermissionSetsHaveTheirListedSizesAndNoOperationTwice) {
    std::set<std::string_view> all;
    std::size_t total = 0;
    for (const PermissionSet& set : permission_sets()) {
        total += set.offered.size() + set.admitted_only.size();
        all.insert(set.offered.begin(), set.offered.end());
        all.insert(set.admitted_only.begin(), set.admitted_only.end());
    }
    // The set drops repeats, so the two counts agree only if no name occurs twice, whether in one
    // list or across sets.
    EXPECT_EQ(total, all.size());
    // Matched to the sets by position, so adding an operation or reordering the sets means
    // changing this list too. The size check below keeps the loop from indexing past the end.
    const std::size_t expected[] = {92, 5, 16, 2, 3, 1};
    ASSERT_EQ(permission_sets().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const PermissionSet& set = permission_sets()[i];
        EXPECT_EQ(set.offered.size() + set.admitted_only.size(), expected[i]) << set.name;
    }
}

// The services of this shell answer fourteen names; the grant admits the rest of its sets too,
// and those calls reach no service.
TEST(Grant, AdmitsEveryNameOfItsSetsButOffersOnlyWhatAServiceAnswers) {
    std::size_t offered = 0;
    for (const PermissionSet& set : permission_sets()) {
        for (std::string_view op : set.offered) {
            ++offered;
            EXPECT_TRUE(is_offered_operation(op)) << op;
            EXPECT_FALSE(kGrant.check(kShellContent, op)) << op;
        }
        for (std::string_view op : set.admitted_only) {
            EXPECT_FALSE(is_offered_operation(op)) << op;
            EXPECT_FALSE(kGrant.check(kShellContent, op)) << op;
        }
    }
    EXPECT_EQ(offered, 14u);
    EXPECT_EQ(offered_operations(kHttpClientPermissions),
              (std::vector<std::string>{"http.fetch", "http.fetch_send", "http.fetch_read_body",
                                        "http.fetch_cancel", "http.fetch_cancel_body"}));
    // An unknown set name is a programming error and throws instead of giving an empty list. The
    // cast discards the result on purpose.
    EXPECT_THROW((void)offered_operations("no-such-set"), std::logic_error);
}

// A service that records its calls and answers as configured.
class RecordingService final : public Service {
  public:
    // Throw fails without replying, while AnswerThenThrow replies first and then fails, which
    // tempts a router to answer twice.
    enum class Mode { Answer, Throw, AnswerThenThrow };
    explicit RecordingService(Mode mode) : m_mode(mode) {}
    std::vector<std::string> operations() const override { return {"opener.open_url"}; }
    void call(std::string_view op, const nlohmann::json&, Reply reply) override {
        calls.emplace_back(op);
        if (m_mode != Mode::Throw) {
            reply(nlohmann::json("done"));
        }
        if (m_mode != Mode::Answer) {
            throw std::runtime_error("boom");
        }
    }
    std::vector<std::string> calls;

  private:
    Mode m_mode;
};

// Claims whatever operation name it is given, to try names on the registry.
class NamedService final : public Service {
  public:
    explicit NamedService(std::string op) : m_op(std::move(op)) {}
    std::vector<std::string> operations() const override { return {m_op}; }
    void call(std::string_view, const nlohmann::json&, Reply reply) override {
        reply(nlohmann::json(nullptr));
    }

  private:
    std::string m_op;
};

// Counts the replies as well as keeping the last, because a second reply would otherwise simply
// overwrite the first unnoticed.
struct Outcome {
    int replies = 0;
    std::optional<Result<nlohmann::json>> last;
};

Reply recorder(Outcome& outcome) {
    return [&outcome](Result<nlohmann::json> result) {
        ++outcome.replies;
        outcome.last.emplace(std::move(result));
    };
}

TEST(BridgeRouter, RefusedCallsNeverReachAService) {
    ServiceRegistry registry;
    auto service = std::make_unique<RecordingService>(RecordingService::Mode::Answer);
    // Taken before the move: the registry owns the service from then on, and this pointer is valid
    // while the registry lives.
    RecordingService* recorded = service.get();
    registry.add(std::move(service));
    const BridgeRouter router(registry, kGrant);

    Outcome frame;
    router.dispatch({"main", "orvane://app/", false}, "opener.open_url", {}, recorder(frame));
    Outcome remote;
    router.dispatch({"main", "http://127.0.0.1/", true}, "opener.open_url", {}, recorder(remote));
    EXPECT_TRUE(recorded->calls.empty());
    for (const Outcome* o : {&frame, &remote}) {
        ASSERT_EQ(o->replies, 1);
        EXPECT_FALSE(o->last->ok());
        EXPECT_NE(o->last->error().message.find("opener.open_url"), std::string::npos);
    }

    // The same operation from a good caller does reach the service, which shows that the empty
    // list above came from the grant and not from a missing registration.
    Outcome allowed;
    router.dispatch(kShellContent, "opener.open_url", {}, recorder(allowed));
    EXPECT_EQ(recorded->calls.size(), 1u);
    EXPECT_EQ(allowed.last->value(), "done");
}

// The grant lets this name through and the registry has no service for it, so the message differs
// from a refusal by the grant.
TEST(BridgeRouter, AGrantedOperationWithoutAServiceIsNotAvailable) {
    ServiceRegistry registry;
    const BridgeRouter router(registry, kGrant);
    Outcome outcome;
    router.dispatch(kShellContent, "secrets.get", {}, recorder(outcome));
    ASSERT_EQ(outcome.replies, 1);
    EXPECT_EQ(outcome.last->error().message, "secrets.get is not available in this shell");
}

TEST(BridgeRouter, AServiceThatThrowsRejectsTheCallOnce) {
    for (auto mode : {RecordingService::Mode::Throw, RecordingService::Mode::AnswerThenThrow}) {
        ServiceRegistry registry;
        registry.add(std::make_unique<RecordingService>(mode));
        const BridgeRouter router(registry, kGrant);
        Outcome outcome;
        router.dispatch(kShellContent, "opener.open_url", {}, recorder(outcome));
        EXPECT_EQ(outcome.replies, 1);
        // In Throw mode the router supplies the single reply, an error. In the other mode the
        // service's answer stands and the later exception adds nothing.
        EXPECT_EQ(outcome.last->ok(), mode == RecordingService::Mode::AnswerThenThrow);
    }
}

// A service that answers a name the table does not offer would answer what the grant
// never admits, or a name meant to be refused as not available.
TEST(ServiceRegistry, RefusesAnOperationTheTableDoesNotOffer) {
    for (const char* op : {"shell.execute", "notification.cancel", "app.name"}) {
        ServiceRegistry registry;
        EXPECT_THROW(registry.add(std::make_unique<NamedService>(op)), std::logic_error) << op;
        // A rejected service leaves nothing behind in the registry.
        EXPECT_TRUE(registry.operations().empty());
    }
}

TEST(ServiceRegistry, RefusesAnOperationRegisteredTwice) {
    ServiceRegistry registry;
    registry.add(std::make_unique<RecordingService>(RecordingService::Mode::Answer));
    EXPECT_THROW(registry.add(std::make_unique<RecordingService>(RecordingService::Mode::Answer)),
                 std::logic_error);
    // The first registration survives the failed second one and is listed once.
    EXPECT_EQ(registry.operations(), std::vector<std::string>{"opener.open_url"});
    // These are the offered names that no registered service answers, so the registered name is
    // absent and http.fetch is still there.
    const auto missing = registry.unanswered_offered();
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "opener.open_url"), missing.end());
    EXPECT_NE(std::find(missing.begin(), missing.end(), "http.fetch"), missing.end());
}

} // namespace
} // namespace orvane
