// The owning types the local service's supervision is made of: the launch lock and the
// child process, against the real system.
#include "platform/linux/child_process.h"
#include "platform/linux/launch_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace orvane {
namespace {

// Polls up to 1000 times, 10 ms apart, so about 10 seconds; a child still running then gives
// nullopt, and the caller's comparison fails instead of hanging.
std::optional<std::string> wait_for_exit(ChildProcess& child) {
    for (int i = 0; i < 1000; ++i) {
        if (auto exit = child.exit_status()) {
            return exit;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(LaunchLock, OneHolderAtATimeUntilItIsDestroyed) {
    // The process id keeps parallel runs apart. Neither level of the path is created here, so
    // try_take has to make both.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("orvane-lock-" + std::to_string(getpid())) / "orvane-service";
    {
        auto first = LaunchLock::try_take(folder);
        ASSERT_TRUE(first.ok());
        // Two layers of answer: the Result fails on a system error, while an empty optional means
        // that another holder has the lock.
        ASSERT_TRUE(first.value().has_value());
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder holds the account database";

        auto second = LaunchLock::try_take(folder);
        ASSERT_TRUE(second.ok());
        EXPECT_FALSE(second.value().has_value()) << "held by the first";

        // The optional still contains the moved-from lock, so the reset below runs its destructor
        // while the real lock lives on in moved.
        LaunchLock moved = std::move(*first.value());
        first.value().reset(); // a moved-from lock gives nothing back
        EXPECT_FALSE(LaunchLock::try_take(folder).value().has_value());
    }
    EXPECT_TRUE(LaunchLock::try_take(folder).value().has_value()) << "given back";
    // Folders cannot be created under /proc, so this must be an error and not the empty optional
    // of a held lock.
    EXPECT_FALSE(LaunchLock::try_take("/proc/orvane-no-such-folder").ok());
    std::filesystem::remove_all(folder.parent_path());
}

TEST(ChildProcess, SaysHowItEnded) {
    struct Case {
        std::vector<std::string> argv;
        const char* exit;
    };
    const Case cases[] = {
        {{"/bin/sh", "-c", "exit 3"}, "with code 3"},
        {{"/bin/sh", "-c", "kill -KILL $$"}, "on signal Killed"},
        {{"/nonexistent/orvane-service"}, "with code 127"},
        // Standard input is /dev/null, and a descriptor of the shell's (not close-on-exec
        // here) does not reach the child.
        {{"/bin/sh", "-c", "! read line && test ! -e /proc/self/fd/$0", "9"}, "with code 0"},
    };
    const int inherited = open("/dev/null", O_RDONLY);
    // The script needs a known number, which it receives as $0. dup2 leaves close-on-exec off on
    // the copy, so spawn itself must keep descriptor 9 from the child.
    ASSERT_GE(dup2(inherited, 9), 0);
    for (const Case& c : cases) {
        auto child = ChildProcess::spawn(c.argv);
        ASSERT_TRUE(child.ok()) << c.argv.back();
        EXPECT_EQ(wait_for_exit(child.value()), c.exit) << c.argv.back();
        // A child can be waited for only once, so the second answer has to come from a kept
        // status.
        EXPECT_EQ(child.value().exit_status(), c.exit) << "asked again";
    }
    close(9);
    close(inherited);
    EXPECT_FALSE(ChildProcess::spawn({}).ok());
}

TEST(ChildProcess, SignalsReachItAndDestroyingOneThatRunsKillsIt) {
    auto child = ChildProcess::spawn({"/bin/sleep", "30"});
    ASSERT_TRUE(child.ok());
    EXPECT_EQ(child.value().exit_status(), std::nullopt);
    child.value().terminate();
    EXPECT_EQ(wait_for_exit(child.value()), "on signal Terminated");
    child.value().kill(); // reaped: nothing is signalled

    pid_t pid = -1;
    {
        auto running = ChildProcess::spawn({"/bin/sleep", "30"});
        ASSERT_TRUE(running.ok());
        // Ownership moves out of the Result; the child must survive that move and end when owner
        // is destroyed at the end of the scope.
        ChildProcess owner = std::move(running).value();
        pid = owner.pid();
    }
    errno = 0;
    // Signal 0 only tests whether the process exists. A killed but unreaped child would still be
    // found, so ESRCH proves both steps.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "killed and reaped";
}

} // namespace
} // namespace orvane
