#pragma once
// The shell's command line: what it was asked to do, and the texts of --help and --version.
#include "result.h"

#include <span>
#include <string>

namespace orvane {

enum class ShellCommand {
    run,     // open the window
    help,    // print the usage text and exit
    version, // print the version line and exit
};

struct CommandLine {
    ShellCommand command = ShellCommand::run;
    bool automation = false; // drivable by WebKitWebDriver
};

// args excludes the program name. Fails on an unknown argument, naming it; an unknown
// argument beside --help or --version fails too. --help wins over --version.
Result<CommandLine> parse_command_line(std::span<const std::string> args);

// The options, the environment variables the shell reads and where its data lives;
// service_origin is this build's default service origin.
std::string usage_text(std::string_view service_origin);

// "orvane <version>".
std::string version_text();

} // namespace orvane
