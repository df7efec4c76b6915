/*
 * Runs argument lists through parse_command_line and checks the command, the automation flag or
 * the refusal that comes back, then checks the usage and version texts. The parser's result holds
 * either a parsed line or an error, so the tests ask which it is before they read the value or the
 * message.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvane {
namespace {

TEST(CommandLine, ArgumentsChooseWhatTheShellDoes) {
    struct Case {
        std::vector<std::string> args;
        std::optional<ShellCommand> command; // nothing: the line is refused
        bool automation = false;
    };
    const Case cases[] = {
        {{}, ShellCommand::run},
        {{"--automation"}, ShellCommand::run, true},
        {{"--help"}, ShellCommand::help},
        {{"--version"}, ShellCommand::version},
        {{"--version", "--help"}, ShellCommand::help},
        {{"--automation", "--version"}, ShellCommand::version, true},
        // An unknown argument is refused even beside --help: nothing it asks is done.
        {{"--help", "--bogus"}, std::nullopt},
        {{"-h"}, std::nullopt},
        {{"help"}, std::nullopt},
        {{"--Help"}, std::nullopt},
        {{"--automation="}, std::nullopt},
        {{""}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto line = parse_command_line(c.args);
        // The last argument labels a failure; back() on an empty vector is undefined, hence the
        // separate text for no arguments.
        const std::string shown = c.args.empty() ? "(none)" : c.args.back();
        // Stops the test on a mismatch, so inside the if below c.command is known to hold a value
        // and may be dereferenced.
        ASSERT_EQ(line.ok(), c.command.has_value()) << shown;
        if (line) {
            EXPECT_EQ(line.value().command, *c.command) << shown;
            EXPECT_EQ(line.value().automation, c.automation) << shown;
        }
    }
}

TEST(CommandLine, ARefusalNamesTheArgument) {
    // A valid flag stands first, so the message has to name the argument that was refused, not
    // simply the first one.
    const std::vector<std::string> args = {"--automation", "--no-such-flag"};
    const auto line = parse_command_line(args);
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error().message, "unknown argument: --no-such-flag");
}

TEST(CommandLine, UsageNamesOptionsEnvironmentAndFolders) {
    const std::string text = usage_text("http://localhost:3114");
    for (const char* expected :
         {"--automation", "--help", "--version", "ORVANE_LOCAL_SERVICE", "ORVANE_SERVICE_MARKET",
          "ORVANE_STARTUP_TRACE", "XDG_DATA_HOME", "$XDG_DATA_HOME/com.orvane.app/",
          "$XDG_DATA_HOME/orvane-service/", "~/.local/share", "http://localhost:3114", "101"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(version_text(), "orvane 0.2.0");
}

} // namespace
} // namespace orvane
