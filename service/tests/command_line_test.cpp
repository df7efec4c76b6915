// The command line and the process's life: flags, start-up failures, the request log and
// a graceful stop.
#include "cli/options.h"
#include "service_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <future>
#include <thread>

namespace orvane::service::testing {
namespace {

using ::testing::HasSubstr;

// Most flag tests run the real program through run_service_command and check its exit code and
// output; those about parsed values call cli::parse_command_line in-process. The latter takes the
// environment as an argument, XDG data folder first and home folder second, so the results don't
// depend on the machine running the tests. The port, signal and log tests need a live
// ServiceProcess, each on a TempDir of its own. Exit codes are part of the contract: 0 for help,
// version and a graceful stop, 2 for a usage error, 1 for a failure at start-up.
TEST(CommandLine, HelpAndVersion) {
    const auto help = run_service_command({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.output, HasSubstr("Usage: orvane-service"));
    const auto version = run_service_command({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // The whole output is compared, so any additional line fails. ORVANE_VERSION is a string
    // literal that the compiler joins to its neighbours.
    EXPECT_EQ(version.output, "orvane-service " ORVANE_VERSION "\n");
}

TEST(CommandLine, HelpNamesEveryOptionWithItsDefault) {
    const auto help = run_service_command({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    // These are exact substrings, layout included: the entry for --downloads spans a line break
    // and its indent, so wrapping the help text differently means changing it here.
    for (const char* text : {"--listen HOST:PORT",
                             "default 127.0.0.1:3000",
                             "--data-dir DIR",
                             "orvane.db",
                             "$XDG_DATA_HOME/orvane-service",
                             "~/.local/share/orvane-service",
                             "--market demo|live",
                             "default demo",
                             "--upstream-base NAME=URL",
                             "https://query1.finance.yahoo.com",
                             "https://fc.yahoo.com",
                             "--upstream-user-agent TEXT",
                             "--downloads DIR",
                             "default\n                         none",
                             "--max-connections N",
                             "default 10000",
                             "--max-connections-per-address N",
                             "default 256",
                             "--allowed-origin ORIGIN",
                             "--trust-forwarded-for CIDR",
                             "--help",
                             "--version"})
        EXPECT_THAT(help.output, HasSubstr(text));
}

TEST(CommandLine, ConnectionCapsAndOriginsAreParsed) {
    auto parsed = cli::parse_command_line({}, {std::string("/xdg"), std::nullopt});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->options.max_connections, 10000u);
    EXPECT_EQ(parsed->options.max_connections_per_address, 256u);
    EXPECT_TRUE(parsed->options.allowed_origins.empty());
    // A repeated flag adds to its list in the order given, and "--flag value" and "--flag=value"
    // can be mixed. Each call starts from the defaults; nothing carries over from the parse
    // before.
    parsed = cli::parse_command_line({"--max-connections-per-address", "4", "--allowed-origin",
                                      "https://a.example", "--allowed-origin=http://[::1]:8080"},
                                     {std::string("/xdg"), std::nullopt});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->options.max_connections_per_address, 4u);
    EXPECT_EQ(parsed->options.allowed_origins,
              (std::vector<std::string>{"https://a.example", "http://[::1]:8080"}));
    EXPECT_TRUE(parsed->options.trusted_proxies.empty());
    parsed = cli::parse_command_line(
        {"--trust-forwarded-for", "10.0.0.0/8", "--trust-forwarded-for=fd00::/8"},
        {std::string("/xdg"), std::nullopt});
    ASSERT_TRUE(parsed);
    // ASSERT, because the next lines index the second element.
    ASSERT_EQ(parsed->options.trusted_proxies.size(), 2u);
    EXPECT_EQ(parsed->options.trusted_proxies[1].network.to_string(), "fd00::");
    EXPECT_EQ(parsed->options.trusted_proxies[1].prefix_length, 8u);
}

TEST(CommandLine, BadFlagsExitWithUsageError) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Several cases sit just past a limit. Port 70000 is above 65535, and a count of 0 is below
    // the minimum of 1. An origin is scheme, host and port only, so even a final slash is refused.
    // An empty value, as in "--data-dir=", counts as a missing one. Plain http upstreams are
    // accepted only on this machine, hence the refusal of quotes.example.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--listen"}, "--listen needs a value"},
        {{"--listen", "3000"}, "--listen wants HOST:PORT"},
        {{"--listen", "127.0.0.1:70000"}, "is not a port number"},
        {{"--listen=127.0.0.1:x"}, "is not a port number"},
        {{"--market", "stocks"}, "unknown market 'stocks' (available: demo, live)"},
        {{"--upstream-base", "other=https://x"}, "--upstream-base wants NAME=URL"},
        {{"--upstream-base", "yahoo=ftp://x"}, "is neither https nor http on this machine"},
        {{"--upstream-base", "yahoo=http://quotes.example"}, "is neither https nor http"},
        {{"--data-dir="}, "--data-dir needs a value"},
        {{"--max-connections-per-address", "0"}, "is not a count from 1 to 1000000"},
        {{"--max-connections-per-address", "many"}, "is not a count from 1 to 1000000"},
        {{"--allowed-origin", "https://a.example/"}, "is not an origin"},
        {{"--allowed-origin", "a.example"}, "is not an origin"},
        {{"--allowed-origin", "https://user@a.example"}, "is not an origin"},
        {{"--allow-private-article-hosts=yes"}, "unknown option"}, // a switch takes no value
        {{"--trust-forwarded-for", "10.0.0.0/33"},
         "--trust-forwarded-for: '10.0.0.0/33' is not an address range"},
        {{"--trust-forwarded-for=proxy.internal"}, "is not an IPv4 or IPv6 address"},
        {{"--trust-forwarded-for"}, "--trust-forwarded-for needs a value"},
    };
    for (const auto& c : cases) {
        const auto result = run_service_command(c.args);
        // 2 sets a mistake on the command line apart from a start-up failure, which exits with 1.
        EXPECT_EQ(result.exit_code, 2) << c.args[0];
        EXPECT_THAT(result.output, HasSubstr(c.message));
    }
}

TEST(CommandLine, DefaultsFollowTheEnvironment) {
    // With both folders set, the XDG one wins; the home folder is used only when it is absent, as
    // in the last parse below.
    auto parsed = cli::parse_command_line({}, {std::string("/xdg"), std::string("/home/u")});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->options.host, "127.0.0.1");
    EXPECT_EQ(parsed->options.port, 3000);
    EXPECT_EQ(parsed->options.market, "demo");
    EXPECT_EQ(parsed->options.data_dir, "/xdg/orvane-service");
    EXPECT_FALSE(parsed->options.allow_private_article_hosts);
    parsed = cli::parse_command_line({"--allow-private-article-hosts", "--market", "live"},
                                     {std::string("/xdg"), std::nullopt});
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->options.allow_private_article_hosts);
    EXPECT_EQ(parsed->options.market, "live");
    parsed =
        cli::parse_command_line({"--listen", "[::1]:8080"}, {std::nullopt, std::string("/home/u")});
    ASSERT_TRUE(parsed);
    // The brackets only separate the address's colons from the port's, so "[::1]:8080" gives host
    // "::1" and port 8080.
    EXPECT_EQ(parsed->options.host, "::1");
    EXPECT_EQ(parsed->options.port, 8080);
    EXPECT_EQ(parsed->options.data_dir, "/home/u/.local/share/orvane-service");
}

TEST(CommandLine, PortInUseAndUnusableDataFolderFailClearly) {
    TempDir dir;
    ServiceProcess first(dir.path() / "data");
    // The second service gets a data folder of its own, so that the taken port is the only thing
    // that can stop it. The first must stay alive meanwhile to hold that port.
    const auto taken = run_service_command({"--listen", "127.0.0.1:" + std::to_string(first.port()),
                                            "--data-dir", (dir.path() / "other").string()});
    EXPECT_EQ(taken.exit_code, 1);
    EXPECT_THAT(taken.output,
                HasSubstr("cannot listen on 127.0.0.1:" + std::to_string(first.port())));

    // The temporary stream closes at the end of this statement, so the file is complete before any
    // service starts.
    std::ofstream(dir.path() / "plain-file") << "not a folder";
    // Two ways to be unusable: the path is itself a file, or a parent of it is, so the folder
    // cannot be created.
    for (const auto& data_dir : {dir.path() / "plain-file", dir.path() / "plain-file" / "below"}) {
        // Port 0 lets the system choose a free port, which rules out the port as the cause of the
        // failure.
        const auto result =
            run_service_command({"--listen", "127.0.0.1:0", "--data-dir", data_dir.string()});
        EXPECT_EQ(result.exit_code, 1) << data_dir;
        EXPECT_THAT(result.output, HasSubstr("cannot use data folder " + data_dir.string()));
    }
}

TEST(ServiceLifecycle, StopSignalsFinishTheRequestInFlight) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
        // Each signal gets a fresh folder; in a shared one the second round would register an
        // e-mail that already exists.
        TempDir dir;
        ServiceProcess service(dir.path() / "data");
        // Registration spends tens of milliseconds hashing: the signal lands while it runs.
        auto in_flight = std::async(std::launch::async, [&] {
            // The client belongs to the thread that uses it, while the main thread is busy
            // stopping the service.
            auto http = service.client();
            return post_json(http, "/api/register",
                             R"({"email":"late@example.com","password":"late password"})")
                .status;
        });
        // The pause must be long enough for the request to arrive and shorter than the hashing. If
        // hashing becomes much faster, the request would finish first and the test would no longer
        // cover one in flight.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // 0 means the process exited by itself and was not ended by the signal. It must be gone
        // before the second service opens the same folder.
        EXPECT_EQ(service.stop(signal_number), 0);
        // get() waits for the client's thread; 201 shows that the answer was still delivered after
        // the signal.
        EXPECT_EQ(in_flight.get(), 201);
        EXPECT_THAT(service.log(), HasSubstr("orvane-service: stopped"));

        // What was acknowledged is there at the next start.
        ServiceProcess again(dir.path() / "data");
        auto http = again.client();
        EXPECT_EQ(post_json(http, "/api/auth/token",
                            R"({"email":"late@example.com","password":"late password"})")
                      .status,
                  200);
    }
}

TEST(ServiceLifecycle, LogHasOneLinePerRequestWithoutQueryOrSecrets) {
    TempDir dir;
    ServiceProcess service(dir.path() / "data");
    auto http = service.client();
    // Each secret travels by another route: this request carries one in the query and one in a
    // header, the next one in its body.
    get_json(http, "/api/watchlist/items?symbol=QUERYSECRET", "HEADERSECRET");
    post_json(http, "/api/auth/token", R"({"email":"who@example.com","password":"BODYSECRET"})");
    get_json(http, "/api/quote/%0Afake%20line");
    // The last request's path serves as the marker, so the log is not examined before that request
    // has been written to it.
    const auto log = service.log_once_it_holds("fake%20line ");
    // The pattern wants the status right after the path, so a logged query string would break the
    // match. The leading :: is needed because the enclosing namespace is also called testing.
    EXPECT_THAT(log, ::testing::ContainsRegex(R"(GET /api/watchlist/items 401 [0-9.]+ms)"));
    EXPECT_THAT(log, ::testing::ContainsRegex(R"(POST /api/auth/token 401 [0-9.]+ms)"));
    // A decoded newline in a path cannot forge a log line.
    EXPECT_THAT(log, HasSubstr("GET /api/quote/%0Afake%20line "));
    // The whole log is searched, so a secret in any other line would fail the test too.
    for (const char* secret : {"QUERYSECRET", "HEADERSECRET", "BODYSECRET"})
        EXPECT_EQ(log.find(secret), std::string::npos);
}

} // namespace
} // namespace orvane::service::testing
