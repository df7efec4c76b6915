// A service set up in the background: early calls wait for it and are answered by it, a
// failed setup is reported naming the service, and the setup runs off the main thread.
#include "platform/linux/deferred_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace orvane {
namespace {

using nlohmann::json;

// Answers "ping" with its argument, inline; notes when it is destroyed.
class EchoService final : public Service {
  public:
    // The flag may be null when a test does not care about destruction. Passing other ops makes a
    // service whose operations differ from those the deferred service was declared with.
    explicit EchoService(std::atomic<bool>* destroyed = nullptr,
                         std::vector<std::string> ops = {"echo.ping"})
        : m_destroyed(destroyed), m_ops(std::move(ops)) {}
    ~EchoService() override {
        if (m_destroyed)
            *m_destroyed = true;
    }
    std::vector<std::string> operations() const override { return m_ops; }
    void call(std::string_view, const json& args, Reply reply) override { reply(args); }

  private:
    std::atomic<bool>* m_destroyed;
    std::vector<std::string> m_ops;
};

// The handler keeps a pointer to this object, so each test declares its Failures before the
// service, which is then destroyed first.
struct Failures {
    std::vector<std::string> messages;
    DeferredService::Fail handler() {
        return [this](const std::string& m) { messages.push_back(m); };
    }
};

// Runs no dispatcher and does not wait: the reply must come before service.call returns, or the
// result is the "no answer" error. An early call therefore passes only if it blocks until the
// setup has ended.
Result<json> call(Service& service, const json& args) {
    std::optional<Result<json>> answer;
    service.call("echo.ping", args, [&](Result<json> r) { answer.emplace(std::move(r)); });
    return answer ? std::move(*answer) : Result<json>(make_error("no answer"));
}

TEST(DeferredServiceTest, AnEarlyCallWaitsForTheSlowSetupAndIsAnsweredByTheService) {
    Failures failures;
    std::atomic<bool> made{false};
    std::thread::id made_on;
    DeferredService service(
        "echo", {"echo.ping"},
        [&] {
            // Long enough that the is_set_up check and the call below normally happen while the
            // setup is still running.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // A plain variable written on the setup's thread; the test reads it only after the
            // call has been answered, which needs the finished setup.
            made_on = std::this_thread::get_id();
            made = true;
            return std::make_unique<EchoService>();
        },
        failures.handler());
    service.start();
    service.start(); // once only
    EXPECT_FALSE(service.is_set_up());

    auto answer = call(service, json{{"n", 1}}); // while the setup still sleeps
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(answer.value(), (json{{"n", 1}}));
    EXPECT_TRUE(made);
    EXPECT_NE(made_on, std::this_thread::get_id());
    EXPECT_TRUE(service.set_up()); // later set-ups are no-ops
    EXPECT_TRUE(failures.messages.empty());
}

// Takes each failure through set_up, a call and set_up again. The outcome has to be remembered:
// one message, one run of the factory, and a call error with the very text that was reported.
TEST(DeferredServiceTest, AFailedSetupIsReportedOnceNamingTheServiceAndAnswersCallsWithIt) {
    struct Case {
        const char* what;
        DeferredService::Make make;
        const char* reason;
    };
    const Case cases[] = {
        {"setup throws", []() -> std::unique_ptr<Service> { throw std::runtime_error("no curl"); },
         "no curl"},
        {"nothing made", [] { return std::unique_ptr<Service>(); }, "no service was made"},
        {"other operations",
         [] {
             // The factory succeeds here, but the service offers echo.pong where echo.ping was
             // declared, so the setup must still count as failed.
             return std::make_unique<EchoService>(nullptr, std::vector<std::string>{"echo.pong"});
         },
         "other operations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Failures failures;
        int makes = 0;
        DeferredService service(
            "echo", {"echo.ping"},
            [&makes, make = c.make] {
                // Counts the runs of the factory; a retry by the call or by the second set_up
                // would make it 2.
                ++makes;
                return make();
            },
            failures.handler());

        EXPECT_FALSE(service.set_up());
        auto answer = call(service, json::object());
        EXPECT_FALSE(service.set_up());

        ASSERT_EQ(failures.messages.size(), 1u);
        EXPECT_NE(failures.messages[0].find("the echo service cannot be set up"),
                  std::string::npos);
        EXPECT_NE(failures.messages[0].find(c.reason), std::string::npos) << failures.messages[0];
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error().message, failures.messages[0]);
        EXPECT_EQ(makes, 1);
    }
}

// Without start() there is no background thread: the first call runs the factory itself, so the
// recorded thread is the caller's.
TEST(DeferredServiceTest, ANeverStartedServiceIsBuiltByItsFirstCall) {
    Failures failures;
    std::thread::id made_on;
    DeferredService service(
        "echo", {"echo.ping"},
        [&] {
            made_on = std::this_thread::get_id();
            return std::make_unique<EchoService>();
        },
        failures.handler());
    auto answer = call(service, json{{"n", 2}});
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(answer.value(), (json{{"n", 2}}));
    EXPECT_EQ(made_on, std::this_thread::get_id());
}

// The scope closes right after start(), perhaps before the factory has run. The flag turns true
// only if the destructor lets the setup finish and then destroys the service it made; an abandoned
// setup or a leaked service would leave it false.
TEST(DeferredServiceTest, AStartedServiceNeverCalledIsStillBuiltAndDestroyed) {
    // Lives outside the inner scope because the service writes to it while being destroyed.
    std::atomic<bool> destroyed{false};
    Failures failures;
    {
        DeferredService service(
            "echo", {"echo.ping"}, [&] { return std::make_unique<EchoService>(&destroyed); },
            failures.handler());
        service.start();
    }
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(failures.messages.empty());
}

} // namespace
} // namespace orvane
