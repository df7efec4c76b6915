// Time to extract the body of 2 MiB pages, ordinary and hostile ones, with the heap in use
// after each run (mallinfo2). Usage: orvane-article-bench [ROUNDS] (default 5; the median).
#include "market/article/article_extractor.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using orvane::service::market::extract_article;

constexpr std::size_t kPageBytes = 2 * 1024 * 1024;

// Adds whole copies only, so the page ends at or just under the limit: the 5-byte "<div>" fits
// 419430 times, giving 2097150 of 2097152 bytes. The piece must not be empty, or the loop would
// never end.
std::string repeated(const std::string& piece, const std::string& head = "") {
    std::string page = head;
    while (page.size() + piece.size() <= kPageBytes)
        page += piece;
    return page;
}

std::string story() {
    std::string page = "<html><head><title>A story</title></head><body><nav><a href=/>Home</a>"
                       "</nav><article>";
    // The 512 bytes held back leave room for the last paragraph, under 200 bytes, and the closing
    // tags.
    for (int i = 0; page.size() < kPageBytes - 512; ++i)
        page += "<p>Paragraph " + std::to_string(i) +
                " of the story, with <a href=\"https://example.com/x\">a link</a> and "
                "<em>emphasis</em>, long enough to count as text.</p>\n";
    return page + "</article></body></html>";
}

struct Page {
    const char* name;
    std::string html;
};

} // namespace

int main(int argc, char** argv) {
    // Text that is no number reads as 0 and is raised to 1, so the median below has at least one
    // time to pick from.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<Page> pages{
        {"story", story()},
        {"only <", repeated("<")},
        {"only <a", repeated("<a")},
        {"<div>", repeated("<div>")},
        {"<div/>", repeated("<div/>")},
        {"</b><div>", repeated("</b><div>")},
        {"<!--><div>", repeated("<!--><div>")},
        {"<p><b>x", repeated("<p><b>x")},
        {"<a>", repeated("<a>")},
        {"<table><td>", repeated("<table><td>")},
        {"<noscript><!doctype", "<noscript><!doctype " + std::string(kPageBytes - 32, 'x') + ">"},
        {"<div title=\"></div>\">", repeated("<div title=\"></div>\">")},
        {"<svg><g>", repeated("<g>", "<svg>")},
        {"<p a0 a1 …>",
         [] {
             std::string tag = "<p";
             // The running number gives each attribute a name of its own, so the tag holds no
             // duplicates.
             for (int i = 0; tag.size() < kPageBytes - 1; ++i)
                 tag += " a" + std::to_string(i);
             return tag + ">";
         }()},
        {"text", repeated("All work and no play. ")},
    };
    std::printf("%-24s %10s %12s %10s\n", "page (2 MiB)", "median ms", "heap after", "ok");
    for (const auto& page : pages) {
        std::vector<double> times;
        bool ok = false;
        for (int r = 0; r < rounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            // A result returned by value is destroyed at the end of this statement, so freeing it
            // is part of the measured time and it is gone before the heap is read.
            ok = extract_article(page.html).ok;
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::sort(times.begin(), times.end());
        // After sorting, the middle element is the median: index 2 of 5 rounds. An even number
        // takes the upper of the two middle ones. The heap is read once per page, after its last
        // round.
        std::printf("%-24s %10.1f %10zu K %10s\n", page.name, times[times.size() / 2],
                    mallinfo2().uordblks / 1024, ok ? "yes" : "no");
    }
}
