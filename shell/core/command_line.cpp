/*
 * Turns the arguments into a CommandLine and builds the help and version texts. Nothing here
 * prints, exits or opens a window: a bad argument comes back as an error value for the caller to
 * report. Names held in constants are spliced into the help text, so they follow a change of the
 * constant.
 */
#include "command_line.h"

#include "identity.h"
#include "local_service_plan.h"

namespace orvane {

Result<CommandLine> parse_command_line(std::span<const std::string> args) {
    CommandLine line;
    bool help = false;
    bool version = false;
    // Arguments match whole and case-sensitively, so --automation=1 or an empty string is refused.
    // With no arguments the defaults stay: run, without automation.
    for (const std::string& arg : args) {
        if (arg == "--automation") {
            line.automation = true;
        } else if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else {
            return make_error("unknown argument: " + arg);
        }
    }
    // Decided after the loop, so order does not matter: --version --help gives help, while --help
    // --foo has already failed on --foo. An --automation beside them still sets its flag.
    if (help) {
        line.command = ShellCommand::help;
    } else if (version) {
        line.command = ShellCommand::version;
    }
    return line;
}

std::string usage_text(std::string_view service_origin) {
    std::string text;
    text += "Usage: orvane [--automation]\n";
    text += "       orvane --help | --version\n";
    text += "\n";
    text += "Opens the Orvane window: delayed quotes, charts and news, a watchlist, a portfolio\n";
    text +=
        "and price alerts, from the market-data service at " + std::string(service_origin) + ".\n";
    text += "When that address is on this machine and nothing answers there, orvane starts\n";
    text += "orvane-service itself and stops it when the window closes.\n";
    text += "\n";
    text += "Options:\n";
    text += "  --automation  let WebKitWebDriver drive the window (for tests)\n";
    text += "  --help        print this text and exit\n";
    text += "  --version     print the version and exit\n";
    text += "\n";
    text += "Environment:\n";
    text += "  " + std::string(kServiceBinaryVariable) +
            "   the service program to start instead of the installed one\n";
    text += "  " + std::string(kServiceMarketVariable) +
            "  the market source passed to the service it starts (demo or live)\n";
    text +=
        "  ORVANE_STARTUP_TRACE   a file to which the page's DOMContentLoaded time is appended\n";
    text += "  XDG_DATA_HOME, HOME    where the data folders below lie\n";
    text += "  HTTP_PROXY, HTTPS_PROXY, NO_PROXY  proxies of the interface's requests\n";
    text += "\n";
    text += "Files:\n";
    text += "  $XDG_DATA_HOME/" + std::string(kIdentifier) +
            "/  the web view's storage (settings, local watchlist,\n";
    text += "                                 alerts) and the cookie file\n";
    text += "  $XDG_DATA_HOME/" + std::string(kServiceBinaryName) +
            "/  the data of the service orvane starts\n";
    text += "  $XDG_DATA_HOME defaults to ~/.local/share; the session token is kept in the\n";
    text += "  desktop keyring.\n";
    text += "\n";
    text += "Exit status: 0 after the window closed; 101 when the configuration cannot be\n";
    text += "assembled (an unknown argument, say).\n";
    return text;
}

// Has no newline at the end, unlike the usage text.
std::string version_text() {
    return "orvane " + std::string(kVersion);
}

} // namespace orvane
