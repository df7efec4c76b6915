// The service's routes, query and path parsing and JSON bodies, through a real server on
// loopback. Input: a first line "METHOD target" (a leading "!" adds a valid sign-in
// token), the rest is the JSON body. Whatever arrives, the answer is a well-formed HTTP
// response and never an internal error.
#include "app/service.h"
#include "fuzz_check.h"
#include "market/market_source.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace orvane::service;

namespace {

bool answer_complete(const std::string& answer) {
    const auto head_end = answer.find("\r\n\r\n");
    if (head_end == std::string::npos)
        return false;
    std::string head = answer.substr(0, head_end);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto length = head.find("\r\ncontent-length:");
    if (length == std::string::npos)
        return false; // no length: the server ends the body by closing
    const std::size_t body = std::strtoull(head.c_str() + length + 18, nullptr, 10);
    return answer.size() >= head_end + 4 + body;
}

struct Harness {
    std::filesystem::path folder;
    std::unique_ptr<Service> service;
    std::thread runner;
    int port = 0;
    std::string token;

    Harness() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orvane-fuzz-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(tmpl.data()) != nullptr);
        folder = tmpl;
        service = std::make_unique<Service>(
            ServiceSettings{db::DatabaseTarget::sqlite(folder / "service.db"),
                            market::make_demo_market([] { return std::int64_t{1797433200}; }),
                            std::nullopt,
                            {}});
        auto bound = service->bind("127.0.0.1", 0);
        FUZZ_CHECK(bound.ok());
        port = bound.value();
        runner = std::thread([this] { service->run(); });
        const std::string answer = exchange(
            "POST /api/register", R"({"email":"fuzz@example.com","password":"fuzz-password"})", "");
        const auto at = answer.find("\"token\":\"");
        FUZZ_CHECK(at != std::string::npos);
        token = answer.substr(at + 9, answer.find('"', at + 9) - at - 9);
    }

    // Sends one request on a fresh connection and returns the whole answer.
    std::string exchange(std::string_view request_line, std::string_view body,
                         std::string_view bearer) const {
        std::string request = std::string(request_line) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              "Connection: close\r\nContent-Type: application/json\r\n";
        if (!bearer.empty())
            request += "Authorization: Bearer " + std::string(bearer) + "\r\n";
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        request += body;

        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        FUZZ_CHECK(fd >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FUZZ_CHECK(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        for (std::string_view rest = request; !rest.empty();) {
            const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break; // the server may answer and close before reading everything
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        // Read the head and as much body as it announces; a server that keeps the
        // connection open is not waited for.
        std::string answer;
        char buffer[65536];
        while (!answer_complete(answer)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return answer;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static Harness* harness = new Harness; // lives for the whole run, as the server would
    const auto text = orvane::fuzz::as_text(data, size);
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    const std::string_view body =
        newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    std::string_view bearer;
    if (line.starts_with('!')) {
        line.remove_prefix(1);
        bearer = harness->token;
    }
    // The line must stay one request line: anything that ends it early is not this test.
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return 0;
    const std::string answer = harness->exchange(line, body, bearer);
    if (answer.empty())
        return 0; // the server closed the connection without an answer: allowed
    FUZZ_CHECK(answer.starts_with("HTTP/1.1 "));
    FUZZ_CHECK(answer.size() >= 12);
    const int status = std::atoi(answer.substr(9, 3).c_str());
    FUZZ_CHECK(status >= 100 && status < 600);
    if (status == 500)
        std::fprintf(stderr, "%s\n", answer.c_str());
    FUZZ_CHECK(status != 500);
    return 0;
}
