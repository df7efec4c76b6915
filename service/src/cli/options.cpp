#include "cli/options.h"

#include "market/live/live_market.h"

#include <charconv>

namespace orvane::service::cli {

namespace {

Result<Done> parse_listen(std::string_view text, Options& options) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return invalid_input("--listen wants HOST:PORT, such as 127.0.0.1:3000");
    auto host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const auto port_text = text.substr(colon + 1);
    int port = -1;
    const auto [end, ec] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (port_text.empty() || ec != std::errc{} || end != port_text.data() + port_text.size() ||
        port < 0 || port > 65535) {
        return invalid_input("--listen: '" + std::string(port_text) +
                             "' is not a port number (0 to 65535)");
    }
    options.host = std::string(host);
    options.port = port;
    return Done{};
}

Result<Done> parse_max_connections(std::string_view text, Options& options) {
    std::size_t count = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (ec != std::errc{} || end != text.data() + text.size() || count == 0 ||
        count > kMaxConnectionsLimit)
        return invalid_input("--max-connections: '" + std::string(text) +
                             "' is not a count from 1 to " + std::to_string(kMaxConnectionsLimit));
    options.max_connections = count;
    return Done{};
}

// NAME=URL, where NAME is one of the live market's upstreams and URL is http(s).
Result<Done> parse_upstream_base(std::string_view text, Options& options) {
    const auto equals = text.find('=');
    const std::string name(text.substr(0, equals));
    if (equals == std::string_view::npos || !market::is_upstream_name(name))
        return invalid_input("--upstream-base wants NAME=URL with NAME yahoo or yahoo-cookie");
    const std::string url(text.substr(equals + 1));
    // The session cookie travels with the requests: plain http only to this machine.
    const bool loopback = url.starts_with("http://127.0.0.1") ||
                          url.starts_with("http://localhost") || url.starts_with("http://[::1]");
    if (!url.starts_with("https://") && !loopback)
        return invalid_input("--upstream-base: '" + url +
                             "' is neither https nor http on this machine");
    options.upstream_bases[name] = url;
    return Done{};
}

Result<std::filesystem::path> default_data_dir(const Environment& environment) {
    if (environment.xdg_data_home && !environment.xdg_data_home->empty())
        return std::filesystem::path(*environment.xdg_data_home) / "orvane-service";
    if (environment.home && !environment.home->empty())
        return std::filesystem::path(*environment.home) / ".local" / "share" / "orvane-service";
    return invalid_input(
        "neither XDG_DATA_HOME nor HOME is set: give the data folder with --data-dir");
}

} // namespace

std::string usage_text() {
    return "Usage: orvane-service [--listen HOST:PORT] [--data-dir DIR] [--market demo|live] "
           "[--downloads DIR] [--max-connections N]\n"
           "                      [--upstream-base NAME=URL] [--upstream-user-agent TEXT]\n"
           "\n"
           "The market-data and account service of Orvane.\n"
           "\n"
           "  --listen HOST:PORT  address to serve on (default 127.0.0.1:3000; port 0 picks a free "
           "one)\n"
           "  --data-dir DIR      folder of the account database (default "
           "$XDG_DATA_HOME/orvane-service)\n"
           "  --market NAME       market data source: demo, an offline simulation (default demo),\n"
           "                      or live, quotes from the internet\n"
           "  --upstream-base NAME=URL  address of a live upstream (yahoo, yahoo-cookie)\n"
           "  --upstream-user-agent TEXT  user agent of the live session calls (default: a "
           "browser's)\n"
           "  --downloads DIR     folder whose files are served under /downloads/\n"
           "  --max-connections N open connections at most; more are closed at once "
           "(default 10000)\n"
           "  --help              show this text and exit\n"
           "  --version           show the version and exit\n";
}

Result<CommandLine> parse_command_line(const std::vector<std::string_view>& args,
                                       const Environment& environment) {
    CommandLine line;
    bool have_data_dir = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view flag = args[i];
        std::optional<std::string_view> inline_value;
        if (const auto equals = flag.find('=');
            flag.starts_with("--") && equals != std::string_view::npos) {
            inline_value = flag.substr(equals + 1);
            flag = flag.substr(0, equals);
        }
        if (flag == "--help" || flag == "-h")
            return CommandLine{Command::help, {}};
        if (flag == "--version")
            return CommandLine{Command::version, {}};
        if (flag != "--listen" && flag != "--data-dir" && flag != "--market" &&
            flag != "--downloads" && flag != "--max-connections" && flag != "--upstream-base" &&
            flag != "--upstream-user-agent")
            return invalid_input("unknown option '" + std::string(args[i]) + "'");
        if (!inline_value && i + 1 >= args.size())
            return invalid_input(std::string(flag) + " needs a value");
        const std::string_view value = inline_value ? *inline_value : args[++i];
        if (value.empty())
            return invalid_input(std::string(flag) + " needs a value");

        if (flag == "--listen") {
            if (auto parsed = parse_listen(value, line.options); !parsed)
                return parsed.error();
        } else if (flag == "--data-dir") {
            line.options.data_dir = value;
            have_data_dir = true;
        } else if (flag == "--market") {
            if (value != "demo" && value != "live")
                return invalid_input("unknown market '" + std::string(value) +
                                     "' (available: demo, live)");
            line.options.market = value;
        } else if (flag == "--upstream-base") {
            if (auto parsed = parse_upstream_base(value, line.options); !parsed)
                return parsed.error();
        } else if (flag == "--upstream-user-agent") {
            line.options.upstream_user_agent = value;
        } else if (flag == "--max-connections") {
            if (auto parsed = parse_max_connections(value, line.options); !parsed)
                return parsed.error();
        } else {
            line.options.downloads = std::filesystem::path(value);
        }
    }
    if (!have_data_dir) {
        auto fallback = default_data_dir(environment);
        if (!fallback)
            return fallback.error();
        line.options.data_dir = fallback.value();
    }
    return line;
}

} // namespace orvane::service::cli
