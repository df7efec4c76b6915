/*
 * Checks how make_shell_config turns arguments, an environment and build settings into a
 * configuration, or into an error. The environment comes in as a lookup function, so env_of can
 * stand in for the real one and the tests don't depend on the machine they run on.
 */
#include "shell_config.h"

#include <gtest/gtest.h>

#include <map>

namespace orvane {
namespace {

// The returned function owns the map, so it stays valid after the argument is gone. A name that is
// absent gives nullopt, while one set to "" gives an empty string; the data folder cases use both.
EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

const BuildSettings kRelease{"http://localhost:3000", false};

TEST(ShellConfig, DataFolderFollowsXdgRules) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* folder;
    };
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}}, "/x/data/com.orvane.app"},
        {{{"HOME", "/home/u"}}, "/home/u/.local/share/com.orvane.app"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/com.orvane.app"},
        {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}},
         "/home/u/.local/share/com.orvane.app"},
    };
    for (const Case& c : cases) {
        auto config = make_shell_config({}, env_of(c.env), kRelease);
        ASSERT_TRUE(config.ok());
        EXPECT_EQ(config.value().data_dir, c.folder);
    }
    // With no HOME, or the relative "home", there is no absolute folder to build on, so the result
    // is an error and not a path relative to the working directory.
    EXPECT_FALSE(make_shell_config({}, env_of({}), kRelease).ok());
    EXPECT_FALSE(make_shell_config({}, env_of({{"HOME", "home"}}), kRelease).ok());
}

TEST(ShellConfig, ReleaseAndDevelopmentContent) {
    auto release = make_shell_config({}, env_of({{"HOME", "/h"}}), kRelease);
    ASSERT_TRUE(release.ok());
    EXPECT_EQ(release.value().start_url, "orvane://app/");
    EXPECT_EQ(release.value().local_origins, std::vector<std::string>{"orvane://app"});
    EXPECT_EQ(release.value().identifier, "com.orvane.app");
    EXPECT_EQ(release.value().version, "0.2.0");
    EXPECT_FALSE(release.value().automation);

    // The flag alone differs from kRelease: it moves the start page to port 1420 and appends that
    // origin. The vectors are compared in order, so the app's own origin must stay first.
    auto dev = make_shell_config({}, env_of({{"HOME", "/h"}}), {"http://localhost:3000", true});
    ASSERT_TRUE(dev.ok());
    EXPECT_EQ(dev.value().start_url, "http://localhost:1420/");
    EXPECT_EQ(dev.value().local_origins,
              (std::vector<std::string>{"orvane://app", "http://localhost:1420"}));
}

TEST(ShellConfig, CommandLineAndServiceOrigin) {
    const std::vector<std::string> automation = {"--automation"};
    auto driven = make_shell_config(automation, env_of({{"HOME", "/h"}}), kRelease);
    ASSERT_TRUE(driven.ok());
    EXPECT_TRUE(driven.value().automation);

    const std::vector<std::string> unknown = {"--devtools"};
    auto bad = make_shell_config(unknown, env_of({{"HOME", "/h"}}), kRelease);
    ASSERT_FALSE(bad.ok());
    // The message has to name the rejected argument.
    EXPECT_NE(bad.error().message.find("--devtools"), std::string::npos);

    for (const char* origin :
         {"https://api.orvane.example", "http://localhost:3000", "http://[::1]:3000"}) {
        EXPECT_TRUE(is_plain_origin(origin)) << origin;
    }
    for (const char* origin : {"", "localhost:3000", "https://", "https://a.test/", "ftp://a.test",
                               "https://a.test:", "https://a.test/api"}) {
        EXPECT_FALSE(is_plain_origin(origin)) << origin;
        // HOME is valid here, so the origin is the one thing that can make the configuration fail.
        EXPECT_FALSE(make_shell_config({}, env_of({{"HOME", "/h"}}), {origin, false}).ok())
            << origin;
    }
}

} // namespace
} // namespace orvane
