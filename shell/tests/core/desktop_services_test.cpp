/*
 * Tests the opener's URL allow list, the service that opens URLs and reveals files, and the
 * notification service, with recording functions in place of the desktop. A call with bad
 * arguments is answered before call returns. An accepted launch, reveal or notification runs on a
 * worker, and its answer waits in the QueueDispatcher until the test calls run_one. The recorded
 * lists are shared with that worker, so both sides take m_mutex to touch them.
 */
#include "notification_service.h"
#include "opener_allow_list.h"
#include "queue_dispatcher.h"
#include "url_opener_service.h"

#include <gtest/gtest.h>

#include <mutex>

namespace orvane {
namespace {

TEST(OpenerAllowList, MatchesTheWholeUrlAgainstFourPatterns) {
    struct Case {
        const char* url;
        bool admitted;
    };
    const Case cases[] = {
        {"https://example.com/a?b#c", true},
        {"http://127.0.0.1:3000/", true},
        {"http://", true},
        {"mailto:someone@example.com", true},
        {"tel:+1-555-0100", true},
        {"HTTPS://example.com/", false}, // whole-text match: case counts
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"orvane://app/", false},
        {"data:text/html,hi", false},
        {" https://example.com/", false},
        {"https:/example.com", false},
        {"mailto", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opener_admits(c.url), c.admitted) << c.url;
    }
}

// done tells a call that is still pending from one that was answered; result stays empty until
// then and must not be dereferenced earlier.
struct Answer {
    bool done = false;
    std::optional<Result<nlohmann::json>> result;
};

// The reply keeps a reference, so the Answer has to outlive the call it is passed to.
Reply into(Answer& answer) {
    return [&answer](Result<nlohmann::json> r) {
        answer.done = true;
        answer.result.emplace(std::move(r));
    };
}

class UrlOpenerTest : public ::testing::Test {
  protected:
    std::mutex m_mutex;
    std::vector<std::string> m_launched;
    std::vector<std::string> m_revealed;
    // Makes both fakes fail. Tests set it before their call, while no launch is under way.
    bool m_fail = false;
    std::shared_ptr<ExportedFiles> m_exported = std::make_shared<ExportedFiles>();
    testing::QueueDispatcher m_dispatcher;
    // Declared last so that it is destroyed first: its functions use the mutex, the lists and the
    // flag above through this.
    UrlOpenerService m_service{[this](const std::string& url) -> Result<std::monostate> {
                                   std::lock_guard lock(m_mutex);
                                   // Recorded before the failure check, so a failed launch still
                                   // counts as attempted.
                                   m_launched.push_back(url);
                                   if (m_fail) {
                                       return make_error("no handler for " + url);
                                   }
                                   return std::monostate{};
                               },
                               [this](const std::string& path) -> Result<std::monostate> {
                                   std::lock_guard lock(m_mutex);
                                   m_revealed.push_back(path);
                                   if (m_fail)
                                       return make_error("no file manager for " + path);
                                   return std::monostate{};
                               },
                               m_exported, m_dispatcher};
};

TEST_F(UrlOpenerTest, LaunchesAnAdmittedUrlVerbatimAndAnswersOnTheMainThread) {
    Answer answer;
    // The space in the URL must reach the launcher as it is, neither escaped nor cut off.
    m_service.call("opener.open_url", {{"url", "https://example.com/a b?q=1"}}, into(answer));
    // The launch runs on the worker, the answer comes through the dispatcher.
    EXPECT_FALSE(answer.done);
    ASSERT_TRUE(m_dispatcher.run_one());
    ASSERT_TRUE(answer.done);
    EXPECT_TRUE(answer.result->ok());
    std::lock_guard lock(m_mutex);
    EXPECT_EQ(m_launched, std::vector<std::string>{"https://example.com/a b?q=1"});
}

TEST_F(UrlOpenerTest, RefusesUrlsOutsideTheAllowListNamingThem) {
    Answer answer;
    m_service.call("opener.open_url", {{"url", "file:///etc/passwd"}}, into(answer));
    ASSERT_TRUE(answer.done);
    // The reply has already come without run_one, and its message carries the refused URL.
    EXPECT_NE(answer.result->error().message.find("file:///etc/passwd"), std::string::npos);
    std::lock_guard lock(m_mutex);
    EXPECT_TRUE(m_launched.empty());
}

TEST_F(UrlOpenerTest, RefusesBadArgumentsAndANamedApplication) {
    // The URL is missing or not a string in the first two cases; in the others it is fine, and the
    // mere presence of "with", whatever its type, causes the refusal.
    for (const nlohmann::json& args :
         {nlohmann::json::object(), nlohmann::json{{"url", 5}},
          nlohmann::json{{"url", "https://a.test/"}, {"with", "firefox"}},
          nlohmann::json{{"url", "https://a.test/"}, {"with", 1}}}) {
        Answer answer;
        m_service.call("opener.open_url", args, into(answer));
        ASSERT_TRUE(answer.done) << args;
        EXPECT_FALSE(answer.result->ok()) << args;
    }
    std::lock_guard lock(m_mutex);
    EXPECT_TRUE(m_launched.empty());
}

TEST_F(UrlOpenerTest, ALaunchFailureRejectsTheCall) {
    m_fail = true;
    Answer answer;
    m_service.call("opener.open_url", {{"url", "tel:123"}}, into(answer));
    ASSERT_TRUE(m_dispatcher.run_one());
    // The launcher's own error text arrives unchanged.
    EXPECT_EQ(answer.result->error().message, "no handler for tel:123");
}

TEST_F(UrlOpenerTest, RevealsOnlyAFileExportedInThisRun) {
    // The comparison is on the exact text. The path with ".." names the same file and is still
    // refused, as are the numbered neighbour and the folder itself.
    m_exported->add("/home/u/Downloads/orvane-holdings-2026-12-21.csv");
    const struct {
        nlohmann::json args;
        bool revealed;
    } cases[] = {
        {{{"path", "/home/u/Downloads/orvane-holdings-2026-12-21.csv"}}, true},
        {{{"path", "/home/u/Downloads/orvane-holdings-2026-12-21 (2).csv"}}, false},
        {{{"path", "/home/u/Downloads/../Downloads/orvane-holdings-2026-12-21.csv"}}, false},
        {{{"path", "/home/u/Downloads"}}, false},
        {{{"path", "/etc/passwd"}}, false},
        {{{"path", ""}}, false},
        {{{"path", 1}}, false},
        {nlohmann::json::object(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        Answer answer;
        m_service.call("opener.reveal_item_in_dir", c.args, into(answer));
        if (c.revealed) {
            // An accepted reveal goes through the worker, so its answer has to be fetched from the
            // dispatcher.
            ASSERT_TRUE(m_dispatcher.run_one());
            ASSERT_TRUE(answer.done);
            EXPECT_TRUE(answer.result->ok());
        } else {
            ASSERT_TRUE(answer.done); // refused at once, nothing reaches the worker
            EXPECT_FALSE(answer.result->ok());
        }
    }
    std::lock_guard lock(m_mutex);
    // One entry after all the cases shows that no refused path got through, and the empty
    // m_launched that revealing does not use the URL launcher.
    EXPECT_EQ(m_revealed,
              std::vector<std::string>{"/home/u/Downloads/orvane-holdings-2026-12-21.csv"});
    EXPECT_TRUE(m_launched.empty());
}

TEST_F(UrlOpenerTest, ARevealFailureRejectsTheCall) {
    m_fail = true;
    m_exported->add("/d/orvane-watchlist-2026-01-02.csv");
    Answer answer;
    m_service.call("opener.reveal_item_in_dir", {{"path", "/d/orvane-watchlist-2026-01-02.csv"}},
                   into(answer));
    ASSERT_TRUE(m_dispatcher.run_one());
    EXPECT_EQ(answer.result->error().message,
              "no file manager for /d/orvane-watchlist-2026-01-02.csv");
}

class NotificationTest : public ::testing::Test {
  protected:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_shown;
    testing::QueueDispatcher m_dispatcher;
    // Comes after everything its function and its dispatcher reference need, so those are still
    // alive while it is being destroyed.
    NotificationService m_service{[this](const std::string& title, const std::string& body) {
                                      std::lock_guard lock(m_mutex);
                                      m_shown.emplace_back(title, body);
                                      return Result<std::monostate>(std::monostate{});
                                  },
                                  m_dispatcher};
};

TEST_F(NotificationTest, PermissionIsAlwaysGranted) {
    Answer query, request;
    m_service.call("notification.is_permission_granted", {}, into(query));
    m_service.call("notification.request_permission", {}, into(request));
    // Both answers are there without run_one. The query answers a boolean and the request a
    // string, so callers cannot treat them alike.
    EXPECT_EQ(query.result->value(), true);
    EXPECT_EQ(request.result->value(), "granted");
}

TEST_F(NotificationTest, ShowsTitleAndBody) {
    Answer a, b;
    // The extra "tag" is ignored here, whereas the opener refuses an extra "with".
    m_service.call("notification.notify", {{"title", "NVDA"}, {"body", "above 100"}, {"tag", "x"}},
                   into(a));
    m_service.call("notification.notify", {{"title", "No body"}}, into(b));
    // Two accepted calls leave two answers in the dispatcher, one for each run_one.
    ASSERT_TRUE(m_dispatcher.run_one());
    ASSERT_TRUE(m_dispatcher.run_one());
    EXPECT_TRUE(a.result->ok());
    EXPECT_TRUE(b.result->ok());
    std::lock_guard lock(m_mutex);
    // The order is that of the calls, and a missing body is shown as an empty one.
    const std::vector<std::pair<std::string, std::string>> expected = {{"NVDA", "above 100"},
                                                                       {"No body", ""}};
    EXPECT_EQ(m_shown, expected);
}

TEST_F(NotificationTest, ATitleIsRequired) {
    // The last case has a good title: a body may be left out, but if given it must be a string.
    for (const nlohmann::json& args : {nlohmann::json::object(), nlohmann::json{{"title", 1}},
                                       nlohmann::json{{"title", "t"}, {"body", 2}}}) {
        Answer answer;
        m_service.call("notification.notify", args, into(answer));
        ASSERT_TRUE(answer.done) << args;
        EXPECT_FALSE(answer.result->ok()) << args;
    }
}

} // namespace
} // namespace orvane
