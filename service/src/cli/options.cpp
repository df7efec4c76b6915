/*
 * Turns the command line into a CommandLine holding either a command such as help or a filled set
 * of options. parse_command_line walks the arguments once, splits each into flag and value, and
 * hands values that need checking to a small parser per kind. The first error ends the walk and is
 * returned as the result, so options are never handed out half filled. The environment is
 * consulted only at the end, when neither a data folder nor a database was given.
 */
#include "cli/options.h"

#include "http/request_guard.h"
#include "market/live/live_market.h"
#include "market/live/yahoo_provider.h"

#include <charconv>

namespace orvane::service::cli {

namespace {

// Host and port are written only after both have passed, so a refused value leaves the options as
// they were.
Result<Done> parse_listen(std::string_view text, Options& options) {
    // The last colon separates the port, because an IPv6 host has colons of its own: [::1]:3000
    // splits into [::1] and 3000.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return invalid_input("--listen wants HOST:PORT, such as 127.0.0.1:3000");
    auto host = text.substr(0, colon);
    // The brackets only mark where an IPv6 address ends, so the host is stored without them: [::1]
    // becomes ::1.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const auto port_text = text.substr(colon + 1);
    int port = -1;
    // from_chars stops at the first character that does not fit and still reports success, so the
    // end must be compared too: 3000x parses as 3000 with the x left over. A number too large for
    // an int is reported through ec.
    const auto [end, ec] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (port_text.empty() || ec != std::errc{} || end != port_text.data() + port_text.size() ||
        port < 0 || port > 65535) {
        return invalid_input("--listen: '" + std::string(port_text) +
                             "' is not a port number (0 to 65535)");
    }
    // The host is kept as text and not resolved here; port 0 is let through because it asks for a
    // free port.
    options.host = std::string(host);
    options.port = port;
    return Done{};
}

// A connection count of a --max-connections flag.
Result<Done> parse_connection_count(std::string_view flag, std::string_view text,
                                    std::size_t& count) {
    // Being unsigned, the value cannot be read from text with a minus sign: from_chars refuses -1
    // instead of wrapping it to a huge count.
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value == 0 ||
        value > kMaxConnectionsLimit)
        return invalid_input(std::string(flag) + ": '" + std::string(text) +
                             "' is not a count from 1 to " + std::to_string(kMaxConnectionsLimit));
    // Reached only for a valid count, so after an error the caller's default is still in place.
    count = value;
    return Done{};
}

Result<Done> parse_allowed_origin(std::string_view text, Options& options) {
    if (!is_origin_text(text))
        return invalid_input("--allowed-origin: '" + std::string(text) +
                             "' is not an origin such as https://app.example.com");
    // Each use of the flag adds an origin; none replaces an earlier one.
    options.allowed_origins.emplace_back(text);
    return Done{};
}

// NAME=URL, where NAME is one of the live market's upstreams and URL is http(s).
Result<Done> parse_upstream_base(std::string_view text, Options& options) {
    const auto equals = text.find('=');
    // Without an equals sign this takes the whole text, which is harmless because the next check
    // refuses that case first.
    const std::string name(text.substr(0, equals));
    if (equals == std::string_view::npos || !market::is_upstream_name(name))
        return invalid_input("--upstream-base wants NAME=URL with NAME yahoo or yahoo-cookie");
    // Only the first equals sign separates, so a URL may contain more of them, as in a query.
    const std::string url(text.substr(equals + 1));
    // The session cookie travels with the requests: plain http only to this machine.
    const bool loopback = url.starts_with("http://127.0.0.1") ||
                          url.starts_with("http://localhost") || url.starts_with("http://[::1]");
    if (!url.starts_with("https://") && !loopback)
        return invalid_input("--upstream-base: '" + url +
                             "' is neither https nor http on this machine");
    // Keyed by upstream name: giving the same name twice keeps the later URL, while yahoo and
    // yahoo-cookie stand side by side.
    options.upstream_bases[name] = url;
    return Done{};
}

// Follows the XDG convention: XDG_DATA_HOME when set, else .local/share under the home folder. An
// empty variable counts as unset; taken literally, it would give a path relative to the working
// directory.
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
    const auto count = [](std::size_t value) { return std::to_string(value); };
    // Default-built so that the help prints the addresses this type really starts with, not a
    // second copy that could drift. The connection limits below come from their constants for the
    // same reason.
    const market::YahooBases upstreams;
    return "Usage: orvane-service [OPTION...]\n"
           "\n"
           "The market-data and account service of Orvane.\n"
           "\n"
           "  --listen HOST:PORT     address to serve on (default 127.0.0.1:3000; port 0 picks a\n"
           "                         free one, which is printed)\n"
           "  --data-dir DIR         folder of the account database orvane.db (default\n"
           "                         $XDG_DATA_HOME/orvane-service, else\n"
           "                         ~/.local/share/orvane-service)\n"
           "  --database URL         where the accounts live: sqlite:PATH, a database file, or a\n"
           "                         PostgreSQL URI such as postgresql://user@host/orvane or\n"
           "                         postgresql:///orvane?host=/run/postgresql (default\n"
           "                         sqlite:DIR/orvane.db of --data-dir)\n"
           "  --market demo|live     market data source: demo, an offline simulation, or live,\n"
           "                         quotes from the internet (default demo)\n"
           "  --upstream-base NAME=URL  address of a live upstream, repeatable: yahoo (default\n"
           "                         " +
           upstreams.api + ") or yahoo-cookie (default " + upstreams.cookie +
           ")\n"
           "  --upstream-user-agent TEXT  user agent of the live market's session calls (default:\n"
           "                         a browser's)\n"
           "  --allow-private-article-hosts  let article links and their redirects lead to\n"
           "                         loopback and private addresses (default: public only)\n"
           "  --downloads DIR        folder whose files are served under /downloads/ (default\n"
           "                         none: /downloads/ answers 404)\n"
           "  --max-connections N    connections open at once; when all are taken the one idle\n"
           "                         longest makes room, else a new one is closed (default " +
           count(kDefaultMaxConnections) +
           ")\n"
           "  --max-connections-per-address N  connections open at once from one client address\n"
           "                         (default " +
           count(kDefaultMaxConnectionsPerAddress) +
           ")\n"
           "  --allowed-origin ORIGIN  an origin whose web pages may call the service, such as\n"
           "                         https://app.example.com; repeatable (default none: only\n"
           "                         clients that send no Origin, and the desktop shell)\n"
           "  --trust-forwarded-for CIDR  a reverse proxy's address or range (10.0.0.0/8,\n"
           "                         fd00::/8); requests from it are counted by the client its\n"
           "                         X-Forwarded-For names; repeatable (default none: the header\n"
           "                         is ignored and every client is its TCP peer)\n"
           "  --help                 show this text and exit\n"
           "  --version              show the version and exit\n";
}

// Flags may come in any order. For those holding a single value the last one given wins; the
// repeatable ones collect.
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
        // Help and version end the parsing at once with default options: arguments after them are
        // not looked at, but an error before them is still reported.
        if (flag == "--help" || flag == "-h")
            return CommandLine{Command::help, {}};
        if (flag == "--version")
            return CommandLine{Command::version, {}};
        // The one option without a value. Written with one, as in
        // --allow-private-article-hosts=yes, it falls through to the check below and is refused as
        // unknown.
        if (flag == "--allow-private-article-hosts" && !inline_value) {
            line.options.allow_private_article_hosts = true;
            continue;
        }
        // Keep this list in step with the chain of branches below. Its last branch takes whatever
        // is left as --downloads, so a flag added only here would silently set the downloads
        // folder. Checking names before values also means that a misspelt flag at the end is
        // called unknown rather than short of a value.
        if (flag != "--listen" && flag != "--data-dir" && flag != "--market" &&
            flag != "--downloads" && flag != "--max-connections" &&
            flag != "--max-connections-per-address" && flag != "--allowed-origin" &&
            flag != "--upstream-base" && flag != "--upstream-user-agent" && flag != "--database" &&
            flag != "--trust-forwarded-for")
            return invalid_input("unknown option '" + std::string(args[i]) + "'");
        if (!inline_value && i + 1 >= args.size())
            return invalid_input(std::string(flag) + " needs a value");
        // Taking the next argument advances i, so the loop does not read it as a flag. It is taken
        // whatever it looks like: in --data-dir --market, the folder is named --market.
        const std::string_view value = inline_value ? *inline_value : args[++i];
        // Catches both --flag= and an empty argument, so the parsers below never see an empty
        // value.
        if (value.empty())
            return invalid_input(std::string(flag) + " needs a value");

        if (flag == "--listen") {
            if (auto parsed = parse_listen(value, line.options); !parsed)
                return parsed.error();
        } else if (flag == "--data-dir") {
            line.options.data_dir = value;
            // Remembered separately so that the end of the function can tell a folder the user
            // gave from one that was merely left at its default.
            have_data_dir = true;
        } else if (flag == "--database") {
            // The error is passed on as the database parser worded it, without the flag's name in
            // front.
            auto target = db::parse_database_url(value);
            if (!target)
                return target.error();
            line.options.database = std::move(target.value());
        } else if (flag == "--market") {
            // Checked here so that a misspelt market is refused while parsing, with the available
            // names in the message.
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
            if (auto parsed = parse_connection_count(flag, value, line.options.max_connections);
                !parsed)
                return parsed.error();
        } else if (flag == "--max-connections-per-address") {
            if (auto parsed =
                    parse_connection_count(flag, value, line.options.max_connections_per_address);
                !parsed)
                return parsed.error();
        } else if (flag == "--trust-forwarded-for") {
            auto range = parse_address_range(value);
            if (!range)
                return invalid_input("--trust-forwarded-for: " + range.error().message);
            // Repeatable: each range is added to those already given.
            line.options.trusted_proxies.push_back(range.value());
        } else if (flag == "--allowed-origin") {
            if (auto parsed = parse_allowed_origin(value, line.options); !parsed)
                return parsed.error();
        } else {
            line.options.downloads = std::filesystem::path(value);
        }
    }
    // A database elsewhere needs no data folder.
    if (!have_data_dir && !line.options.database) {
        // A missing HOME is an error only on this path; with --data-dir or --database the
        // environment is not looked at.
        auto fallback = default_data_dir(environment);
        if (!fallback)
            return fallback.error();
        line.options.data_dir = fallback.value();
    }
    return line;
}

} // namespace orvane::service::cli
