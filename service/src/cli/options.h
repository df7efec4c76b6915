#pragma once
// The command line of orvane-service.
#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service::cli {

struct Options {
    std::string host = "127.0.0.1";
    int port = 3000;
    std::filesystem::path data_dir;
    std::string market = "demo";
    std::optional<std::filesystem::path> downloads;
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
