/*
 * Checks the decisions taken before a local service is run: whether an origin is a loopback
 * address to serve, where the binary may be, which folder holds the data and what the command line
 * is. The environment and the file system are handed in as functions, so a map and a set take
 * their place here. No address and no binary are plain nullopt, while a missing data folder is a
 * failed result.
 */
#include "local_service_plan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace orvane {
namespace {

// The lambda owns the map, so the lookup outlives the call that made it. A name that is not in the
// map gives nullopt, which differs from a variable set to an empty string.
EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

TEST(LocalServicePlan, OnlyPlainHttpLoopbackOriginsAreServedLocally) {
    struct Case {
        const char* origin;
        std::optional<LoopbackAddress> address;
    };
    const Case cases[] = {
        {"http://localhost:3000", LoopbackAddress{"127.0.0.1", 3000}},
        {"http://LocalHost:3114", LoopbackAddress{"127.0.0.1", 3114}},
        {"http://127.0.0.1:8080", LoopbackAddress{"127.0.0.1", 8080}},
        {"http://[::1]:3000", LoopbackAddress{"::1", 3000}},
        {"http://localhost", LoopbackAddress{"127.0.0.1", 80}},
        // TLS, other hosts and look-alikes are remote: the shell never serves them.
        {"https://localhost:3000", std::nullopt},
        {"http://api.orvane.example", std::nullopt},
        {"http://localhost.example:3000", std::nullopt},
        {"http://127.0.0.2:3000", std::nullopt},
        {"http://10.0.0.1:3000", std::nullopt},
        // Malformed ports.
        {"http://localhost:0", std::nullopt},
        {"http://localhost:65536", std::nullopt},
        {"http://localhost:30a0", std::nullopt},
        {"http://[::1]x", std::nullopt},
        {"http://localhost:3000/api", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loopback_service_address(c.origin), c.address) << c.origin;
    }
    // An IPv6 address is bracketed, otherwise its last colon could not be told from the one before
    // the port.
    EXPECT_EQ(LoopbackAddress({"127.0.0.1", 3000}).listen_text(), "127.0.0.1:3000");
    EXPECT_EQ(LoopbackAddress({"::1", 3000}).listen_text(), "[::1]:3000");
}

TEST(LocalServicePlan, LooksBesideTheShellThenInLibexec) {
    // Both places derive from the shell's own path: its folder, /usr/bin, and libexec/orvane
    // beside that folder. The order is the order of the search.
    const auto installed = service_binary_candidates("/usr/bin/orvane", std::nullopt);
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(installed[0], "/usr/bin/orvane-service");
    EXPECT_EQ(installed[1], "/usr/libexec/orvane/orvane-service");

    // The override replaces the search; an empty one does not count.
    EXPECT_EQ(service_binary_candidates("/usr/bin/orvane", "/src/build/service/orvane-service"),
              std::vector<std::filesystem::path>{"/src/build/service/orvane-service"});
    EXPECT_EQ(service_binary_candidates("/usr/bin/orvane", "").size(), 2u);

    // The first candidate is absent from this set, so the search has to go on to the second.
    const std::set<std::filesystem::path> present{"/usr/libexec/orvane/orvane-service"};
    const auto exists = [&](const std::filesystem::path& p) { return present.contains(p); };
    EXPECT_EQ(find_service_binary(installed, exists), "/usr/libexec/orvane/orvane-service");
    // A shell in /opt/o/bin does not look below /usr, so the binary that exists there is not found
    // for it.
    EXPECT_EQ(
        find_service_binary(service_binary_candidates("/opt/o/bin/orvane", std::nullopt), exists),
        std::nullopt);
}

TEST(LocalServicePlan, DataFolderAndCommandLine) {
    // An absolute XDG_DATA_HOME wins over HOME. A relative one is ignored, as the XDG rules ask,
    // and .local/share below HOME is used.
    EXPECT_EQ(service_data_folder(env_of({{"XDG_DATA_HOME", "/x/d"}, {"HOME", "/h"}})).value(),
              "/x/d/orvane-service");
    EXPECT_EQ(service_data_folder(env_of({{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}})).value(),
              "/h/.local/share/orvane-service");
    // With a relative HOME and nothing else no absolute folder can be formed, so the call fails
    // rather than use a path that depends on the current folder.
    EXPECT_FALSE(service_data_folder(env_of({{"HOME", "h"}})).ok());

    // Each argument is an element of its own, with no shell syntax to quote. Without a market the
    // --market flag is left out as well.
    const LoopbackAddress address{"127.0.0.1", 3000};
    EXPECT_EQ(service_command("/usr/libexec/orvane/orvane-service", address, "/d", std::nullopt),
              (std::vector<std::string>{"/usr/libexec/orvane/orvane-service", "--listen",
                                        "127.0.0.1:3000", "--data-dir", "/d"}));
    // A market with spaces or shell characters stays one argument.
    EXPECT_EQ(service_command("/s", address, "/d", "live; rm -rf /"),
              (std::vector<std::string>{"/s", "--listen", "127.0.0.1:3000", "--data-dir", "/d",
                                        "--market", "live; rm -rf /"}));
}

} // namespace
} // namespace orvane
