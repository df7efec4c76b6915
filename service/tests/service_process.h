#pragma once
// Test support: the real orvane-service binary as a child process on a free loopback port
// with its own temporary data folder, and a client for it.
#include "test_database.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::service::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

struct ExitResult {
    int exit_code = -1; // -1 when killed by a signal or timed out
    std::string output; // standard output and standard error together
};

// Runs the binary with these arguments to its end (at most a few seconds).
ExitResult run_service_command(const std::vector<std::string>& args);

class ServiceProcess {
  public:
    // Starts the service on 127.0.0.1 with a port of its choosing and waits until it
    // listens. Its standard error goes to a log file next to the data folder.
    explicit ServiceProcess(std::filesystem::path data_dir,
                            std::vector<std::string> extra_args = {});
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    ~ServiceProcess();

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    httplib::Client client() const;
    std::string log() const;
    // The log once it holds this text (the line of a request is written after its answer),
    // or as it is after a few seconds.
    std::string log_once_it_holds(const std::string& text) const;

    // Sends the signal and waits for the process; yields its exit code (-1 for a signal death).
    int stop(int signal_number);

  private:
    std::filesystem::path m_log_file;
    pid_t m_pid = -1;
    int m_port = 0;
};

struct Reply {
    int status = 0;
    nlohmann::json body;
};

// Requests that parse the answer as JSON (a non-JSON answer fails the test through `body`
// being discarded). token adds "Authorization: Bearer <token>".
Reply get_json(httplib::Client& client, const std::string& path, const std::string& token = "");
Reply post_json(httplib::Client& client, const std::string& path, const std::string& body,
                const std::string& token = "");
Reply patch_json(httplib::Client& client, const std::string& path, const std::string& body,
                 const std::string& token = "");
Reply delete_json(httplib::Client& client, const std::string& path, const std::string& token = "");

// Registers an account and yields its token (empty when registration failed).
std::string register_account(httplib::Client& client, const std::string& email,
                             const std::string& password);

// Every byte except A-Z a-z 0-9 - _ . ~ as %XX, as the interface encodes query values.
std::string percent_encode(std::string_view text);

// A test suite whose tests share one running service (each suite its own, by its type).
template <typename Suite> class SharedServiceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        s_service = new ServiceProcess(s_dir->path() / "data");
    }
    static void TearDownTestSuite() {
        delete s_service;
        delete s_dir;
    }

    static httplib::Client client() { return s_service->client(); }
    // Registers an account and yields its token.
    static std::string register_account(const std::string& email, const std::string& password) {
        auto http = client();
        return testing::register_account(http, email, password);
    }

    static inline TempDir* s_dir = nullptr;
    static inline ServiceProcess* s_service = nullptr;
};

// The same over both storage backends: a service per backend, started for the suite's
// first test of that backend; a suite that sets up accounts for its tests does so in its
// own static SetUpService().
template <typename Suite> class SharedBackendServiceTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || s_service)
            return;
        s_dir = new TempDir();
        s_database = new TestDatabase(GetParam(), s_dir->path() / "data");
        s_service = new ServiceProcess(s_dir->path() / "data", s_database->service_args());
        Suite::SetUpService();
    }
    static void TearDownTestSuite() {
        delete s_service;
        delete s_database;
        delete s_dir;
        s_service = nullptr;
        s_database = nullptr;
        s_dir = nullptr;
    }
    static void SetUpService() {}

    static httplib::Client client() { return s_service->client(); }
    // Registers an account and yields its token.
    static std::string register_account(const std::string& email, const std::string& password) {
        auto http = client();
        return testing::register_account(http, email, password);
    }

    static inline TempDir* s_dir = nullptr;
    static inline TestDatabase* s_database = nullptr;
    static inline ServiceProcess* s_service = nullptr;
};

} // namespace orvane::service::testing
