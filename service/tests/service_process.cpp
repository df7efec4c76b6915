/*
 * Runs the service binary as a child process and wraps HTTP calls to it into Reply values. spawn
 * sends the child's output to a file; the ServiceProcess constructor polls that file for the
 * listening line, which is the only source of the port that client() uses. run_service_command
 * shares spawn and wait_for_exit for runs that end by themselves. Each child must be reaped
 * exactly once, and m_pid is set to -1 as soon as that has happened, which stop and the destructor
 * rely on.
 */
#include "service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orvane::service::testing {

namespace {

using namespace std::chrono_literals;

// A server that answers before reading a whole oversized body closes the connection
// under the writing client; that must fail the request, not kill the test program.
const bool kSigpipeIgnored = (signal(SIGPIPE, SIG_IGN), true);

// A missing file reads as an empty string. The constructor's polling needs this, as it may look
// before the child has created its log.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& output_file) {
    // argv holds bare pointers into `binary` and `copies`, so both must stay alive and unchanged
    // until execv. It is built before the fork, which leaves the child only a few system calls to
    // make, and the closing nullptr marks its end.
    std::vector<char*> argv;
    std::string binary = ORVANE_SERVICE_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (auto& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A test program that crashes must not leave its servers running.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            // Both streams share one open file and so one write position; they follow each other
            // instead of overwriting.
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output that
        // the child copied from the test program; 127 is the shell's code for a command that
        // cannot be run.
        _exit(127);
    }
    return pid;
}

// The exit code, -1 for a signal death, nullopt when it did not end in time.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        // WNOHANG returns 0 while the child runs, so even a zero timeout checks once. Once a code
        // is returned the child is reaped, and its pid must not be signalled or waited for again.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

// A request that got no answer becomes status 0. The last argument of parse turns exceptions off,
// so a body that is not JSON, an empty one included, becomes a discarded value.
Reply to_reply(const httplib::Result& result) {
    if (!result)
        return Reply{0, nlohmann::json::value_t::discarded};
    return Reply{result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

httplib::Headers auth_headers(const std::string& token) {
    if (token.empty())
        return {};
    return {{"Authorization", "Bearer " + token}};
}

} // namespace

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvane-service-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the X's in place, so pattern now holds the name of the folder it
    // created.
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(m_path, ignored);
}

ExitResult run_service_command(const std::vector<std::string>& args) {
    TempDir scratch;
    const auto output_file = scratch.path() / "output";
    const pid_t pid = spawn(args, output_file);
    auto code = wait_for_exit(pid, 5s);
    if (!code) {
        // The kill alone would leave a zombie; the blocking waitpid after it reaps the child.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        code = -1;
    }
    return ExitResult{*code, read_file(output_file)};
}

// The log lies beside the data folder: /tmp/x/data gives /tmp/x/data.log. The parent folder must
// therefore exist already.
ServiceProcess::ServiceProcess(std::filesystem::path data_dir, std::vector<std::string> extra_args)
    : m_log_file(data_dir.parent_path() / (data_dir.filename().string() + ".log")) {
    // Port 0 lets the kernel choose a free port, so test programs can run side by side; the real
    // number is known only from the log.
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", data_dir.string()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    // A restart on the same data folder must not read the listening line of the last run.
    std::filesystem::remove(m_log_file);
    m_pid = spawn(args, m_log_file);

    static const std::regex kListening(R"(listening on http://127\.0\.0\.1:(\d+))");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        const auto text = log();
        if (std::regex_search(text, match, kListening)) {
            m_port = std::stoi(match[1]);
            return;
        }
        // An early exit is noticed at once instead of after the full 10 seconds. This call has
        // reaped the child, hence the -1.
        if (wait_for_exit(m_pid, 0ms)) {
            m_pid = -1;
            throw std::runtime_error("orvane-service exited at start: " + text);
        }
        std::this_thread::sleep_for(5ms);
    }
    // A constructor that throws gets no destructor call, so the child must be ended here. The log
    // is read after that, to hold all it wrote.
    stop(SIGKILL);
    throw std::runtime_error("orvane-service did not start listening: " + log());
}

ServiceProcess::~ServiceProcess() {
    if (m_pid > 0)
        stop(SIGKILL);
}

httplib::Client ServiceProcess::client() const {
    httplib::Client client("127.0.0.1", m_port);
    client.set_read_timeout(10, 0);
    return client;
}

std::string ServiceProcess::log() const {
    return read_file(m_log_file);
}

std::string ServiceProcess::log_once_it_holds(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    auto current = log();
    while (current.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        current = log();
    }
    return current;
}

int ServiceProcess::stop(int signal_number) {
    // Needed before kill: a pid of -1 would signal every process the user may signal, and 0 the
    // whole process group.
    if (m_pid <= 0)
        return -1;
    kill(m_pid, signal_number);
    auto code = wait_for_exit(m_pid, 10s);
    // A shutdown that takes over 10 seconds is cut short and also yields -1, so a hang fails a
    // test that expects 0.
    if (!code) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        code = -1;
    }
    // The kernel may give the old pid to another process, so a second stop or the destructor must
    // not use it.
    m_pid = -1;
    return *code;
}

Reply get_json(httplib::Client& client, const std::string& path, const std::string& token) {
    return to_reply(client.Get(path.c_str(), auth_headers(token)));
}

Reply post_json(httplib::Client& client, const std::string& path, const std::string& body,
                const std::string& token) {
    return to_reply(client.Post(path.c_str(), auth_headers(token), body, "application/json"));
}

Reply patch_json(httplib::Client& client, const std::string& path, const std::string& body,
                 const std::string& token) {
    return to_reply(client.Patch(path.c_str(), auth_headers(token), body, "application/json"));
}

Reply delete_json(httplib::Client& client, const std::string& path, const std::string& token) {
    return to_reply(client.Delete(path.c_str(), auth_headers(token)));
}

std::string register_account(httplib::Client& client, const std::string& email,
                             const std::string& password) {
    // An error answer that is a JSON object without "token" yields the empty string.
    return post_json(client, "/api/register",
                     nlohmann::json{{"email", email}, {"password", password}}.dump())
        .body.value("token", "");
}

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A plain char may be negative, which isalnum does not accept and which would spoil the
        // table index. For '^', 0x5E, the two halves 5 and 14 give "%5E"; a character of several
        // UTF-8 bytes gives one escape per byte.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out.push_back(ch);
        } else {
            out += {'%', kHex[c >> 4], kHex[c & 0xF]};
        }
    }
    return out;
}

} // namespace orvane::service::testing
