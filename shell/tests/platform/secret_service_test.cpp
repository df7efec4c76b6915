// The credential store against a real Secret Service: run inside scripts/desktop-session
// (its gnome-keyring). The no-service case runs in a child process whose session bus
// has no secret service at all.
#include "platform/linux/secret_service.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace orvane {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

Result<json> call(Service& service, std::string_view op, const json& args) {
    std::optional<Result<json>> answer;
    service.call(op, args, [&](Result<json> r) { answer.emplace(std::move(r)); });
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (!answer && Clock::now() < limit)
        g_main_context_iteration(nullptr, TRUE);
    return answer ? std::move(*answer) : Result<json>(make_error("no answer"));
}

const char* kName = "orvane-app-desktop:token";

class SecretServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the hermetic session's keyring: never touch the keyring of a real desktop.
        if (!std::getenv("ORVANE_SESSION_DIR"))
            GTEST_SKIP() << "run inside scripts/desktop-session";
    }
    std::unique_ptr<Service> m_service = make_secret_service();
};

TEST_F(SecretServiceTest, SetGetReplaceDelete) {
    ASSERT_TRUE(call(*m_service, "secrets.delete", {{"name", kName}}).ok());
    EXPECT_EQ(call(*m_service, "secrets.get", {{"name", kName}}).value(), json(nullptr));

    ASSERT_TRUE(call(*m_service, "secrets.set", {{"name", kName}, {"value", "tok-1"}}).ok());
    EXPECT_EQ(call(*m_service, "secrets.get", {{"name", kName}}).value(), "tok-1");

    ASSERT_TRUE(
        call(*m_service, "secrets.set", {{"name", kName}, {"value", "tok-2 ünïcode"}}).ok());
    EXPECT_EQ(call(*m_service, "secrets.get", {{"name", kName}}).value(), "tok-2 ünïcode");

    // Names are kept apart.
    ASSERT_TRUE(call(*m_service, "secrets.set", {{"name", "other"}, {"value", "x"}}).ok());
    EXPECT_EQ(call(*m_service, "secrets.get", {{"name", kName}}).value(), "tok-2 ünïcode");

    ASSERT_TRUE(call(*m_service, "secrets.delete", {{"name", kName}}).ok());
    EXPECT_EQ(call(*m_service, "secrets.get", {{"name", kName}}).value(), json(nullptr));
    EXPECT_TRUE(call(*m_service, "secrets.delete", {{"name", kName}}).ok()); // absent: fine
    EXPECT_EQ(call(*m_service, "secrets.get", {{"name", "other"}}).value(), "x");
    ASSERT_TRUE(call(*m_service, "secrets.delete", {{"name", "other"}}).ok());
}

TEST_F(SecretServiceTest, BadArgumentsAreRefused) {
    EXPECT_FALSE(call(*m_service, "secrets.get", json::object()).ok());
    EXPECT_FALSE(call(*m_service, "secrets.get", {{"name", ""}}).ok());
    EXPECT_FALSE(call(*m_service, "secrets.set", {{"name", kName}}).ok());
    EXPECT_FALSE(call(*m_service, "secrets.set", {{"name", kName}, {"value", 5}}).ok());
}

TEST_F(SecretServiceTest, AKeyringConnectedOnAnotherThreadServesTheMainThread) {
    // A name of its own: the tests of this suite may run at the same time.
    const char* name = "orvane-test:connected-keyring";
    std::unique_ptr<Service> connected;
    std::thread setup([&] { connected = make_secret_service(SecretKeyring::connect()); });
    setup.join();
    ASSERT_TRUE(call(*connected, "secrets.set", {{"name", name}, {"value", "tok-3"}}).ok());
    EXPECT_EQ(call(*connected, "secrets.get", {{"name", name}}).value(), "tok-3");
    EXPECT_EQ(call(*m_service, "secrets.get", {{"name", name}}).value(), "tok-3");
    ASSERT_TRUE(call(*connected, "secrets.delete", {{"name", name}}).ok());
}

TEST(SecretServiceWithoutKeyring, FailsQuicklyWithTextThatHoldsNoSecret) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A bus address where nothing listens: no secret service at all.
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-no-bus", 1);
            // Connecting first changes nothing: no error, and each call fails on its own.
            auto service = make_secret_service(SecretKeyring::connect());
            auto set = call(*service, "secrets.set", {{"name", kName}, {"value", "s3cr3t-token"}});
            auto get = call(*service, "secrets.get", {{"name", kName}});
            const bool ok = !set.ok() && !get.ok() &&
                            set.error().message.find("s3cr3t") == std::string::npos &&
                            set.error().message.rfind("secrets.set failed: ", 0) == 0 &&
                            // the bus's own refusal, not the time limit
                            set.error().message.find("did not answer") == std::string::npos &&
                            get.error().message.find("did not answer") == std::string::npos;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace orvane
