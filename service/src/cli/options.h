#pragma once
// The command line of orvane-service.
#include "core/result.h"
#include "db/database_url.h"
#include "http/client_address.h"
#include "http/http_limits.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service::cli {

// The largest --max-connections accepted: far above what one process's descriptors allow.
inline constexpr std::size_t kMaxConnectionsLimit = 1'000'000;

struct Options {
    std::string host = "127.0.0.1";
    int port = ORVANE_LOCAL_SERVICE_PORT;
    std::filesystem::path data_dir;
    // --database: where the accounts live; empty: the file orvane.db in data_dir.
    std::optional<db::DatabaseTarget> database;
    std::string market = "demo";
    // --upstream-base NAME=URL of the live market, by name.
    std::map<std::string, std::string> upstream_bases;
    // --upstream-user-agent of the live market's session calls; empty: its browser-like one.
    std::string upstream_user_agent;
    std::optional<std::filesystem::path> downloads;
    std::size_t max_connections = kDefaultMaxConnections;
    std::size_t max_connections_per_address = kDefaultMaxConnectionsPerAddress;
    // --allowed-origin values: origins whose pages may call the service.
    std::vector<std::string> allowed_origins;
    // --allow-private-article-hosts: article links may lead to loopback and private hosts.
    bool allow_private_article_hosts = false;
    // --trust-forwarded-for ranges: reverse proxies whose X-Forwarded-For names the client.
    std::vector<AddressRange> trusted_proxies;
};

enum class Command { run, help, version };

struct CommandLine {
    Command command = Command::run;
    Options options;
};

// Where the data folder lies when --data-dir is not given; values of XDG_DATA_HOME and HOME.
struct Environment {
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
};

// args excludes the program name.
Result<CommandLine> parse_command_line(const std::vector<std::string_view>& args,
                                       const Environment& environment);

std::string usage_text();

} // namespace orvane::service::cli
