// The buffered standard-error writer: lines from many threads arrive whole, none is lost
// when the writer is destroyed, and a lone line does not wait for more to arrive.
#include "http/log_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orvane::service {
namespace {

// Both tests hand a LogWriter the descriptor of a temporary file, append lines to it, and read the
// file back through the same FILE*. The unique_ptr with CloseFile owns that file and is declared
// before the writer, so the descriptor outlives the writer that uses it. One test reads after the
// writer is destroyed and so covers the final write; the other polls while it is still alive and
// so covers the timed one.
struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string contents_of(std::FILE* file) {
    std::fflush(file);
    std::string text;
    char buffer[4096];
    std::rewind(file);
    // fread returns 0 at the end of the file, which ends the loop. A short last block is appended
    // by its count, so 5000 bytes arrive as 4096 and then 904.
    while (const auto n = std::fread(buffer, 1, sizeof buffer, file))
        text.append(buffer, n);
    return text;
}

TEST(LogWriter, LinesFromManyThreadsArriveWholeAndNoneIsLostAtTheEnd) {
    std::unique_ptr<std::FILE, CloseFile> file(std::tmpfile());
    ASSERT_TRUE(file);
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 2000;
    {
        LogWriter log(fileno(file.get()));
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([&log, t] {
                for (int i = 0; i < kLinesEach; ++i)
                    log.append("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                               std::string(40, 'x') + "\n");
            });
        // The threads hold a reference to log, so all are joined before the scope ends and
        // destroys it.
        for (auto& writer : writers)
            writer.join();
    } // the destructor writes whatever is still pending

    std::istringstream lines(contents_of(file.get()));
    std::map<int, int> next_line_of_thread;
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        int thread = -1, index = -1;
        char tail[64] = {};
        // The width 63 leaves room for the terminating NUL in tail. A line cut before its third
        // field gives fewer than 3 conversions.
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d %63s", &thread, &index, tail), 3)
            << line;
        ASSERT_EQ(std::string(tail), std::string(40, 'x')) << line;
        // Each thread's lines keep their order.
        EXPECT_EQ(index, next_line_of_thread[thread]++) << line;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLinesEach);
}

TEST(LogWriter, ALoneLineIsWrittenSoonWithoutMoreTraffic) {
    std::unique_ptr<std::FILE, CloseFile> file(std::tmpfile());
    ASSERT_TRUE(file);
    LogWriter log(fileno(file.get()));
    log.append("only line\n");
    // The deadline only bounds a failing run; the loop ends at the first read that finds text.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string text;
    while (text.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(LogWriter::kFlushDelay);
        text = contents_of(file.get());
    }
    EXPECT_EQ(text, "only line\n");
}

} // namespace
} // namespace orvane::service
