// CSV exports: the one name form, the download folder, files that never replace another,
// and the service's answer.
#include "download_folder.h"
#include "export_name.h"
#include "export_service.h"
#include "new_file.h"
#include "queue_dispatcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Month must be 01 to 12 and day 01 to 31, each with two digits, while the year may be any four
// digits, even 0000. The whole text has to match, so a folder in front or an ending behind is
// refused.
TEST(ExportName, AdmitsTheTwoFormsWithADateOnly) {
    const struct {
        const char* name;
        bool admitted;
    } cases[] = {
        {"orvane-holdings-2026-12-21.csv", true},
        {"orvane-watchlist-2026-01-01.csv", true},
        {"orvane-watchlist-0000-12-31.csv", true},
        {"orvane-holdings-2026-13-01.csv", false},
        {"orvane-holdings-2026-00-10.csv", false},
        {"orvane-holdings-2026-12-32.csv", false},
        {"orvane-holdings-2026-12-00.csv", false},
        {"orvane-holdings-2026-1-21.csv", false},
        {"orvane-holdings-26-12-21.csv", false},
        {"orvane-holdings-2026-12-21.CSV", false},
        {"orvane-holdings-2026-12-21.csv.sh", false},
        {"orvane-holdings-2026-12-21 (2).csv", false},
        {"orvane-alerts-2026-12-21.csv", false},
        {"Orvane-holdings-2026-12-21.csv", false},
        {"../orvane-holdings-2026-12-21.csv", false},
        {"orvane-holdings-2026-12-21.csv/", false},
        {"/tmp/orvane-holdings-2026-12-21.csv", false},
        {".orvane-holdings-2026-12-21.csv", false},
        {"orvane-holdings-2026-12-2a.csv", false},
        {"orvane-holdings-2026+12-21.csv", false},
        {"orvane-holdings-2026-12-21", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_export_name(c.name), c.admitted) << c.name;
    // The explicit length keeps the bytes after the valid 30-character name: 30 plus the NUL plus
    // "x" makes 32. A check that stopped at the NUL would see a valid name.
    EXPECT_FALSE(is_export_name(std::string("orvane-holdings-2026-12-21.csv\0x", 32)));
}

TEST(ExportName, LaterExportsOfADayAreNumberedFromTwo) {
    const std::string name = "orvane-holdings-2026-12-21.csv";
    // The first attempt is the name itself; from the second on, the number goes in before the
    // extension.
    EXPECT_EQ(numbered_export_name(name, 1), name);
    EXPECT_EQ(numbered_export_name(name, 2), "orvane-holdings-2026-12-21 (2).csv");
    EXPECT_EQ(numbered_export_name(name, 10), "orvane-holdings-2026-12-21 (10).csv");
}

// download_folder takes the text of the user-dirs file, not its path; nullopt stands for no file
// at all.
TEST(DownloadFolder, FollowsTheUserDirsFileElseDownloadsInHome) {
    const fs::path home = "/home/u";
    // A value has to be quoted and start with "/" or with $HOME as a whole word, which "$HOMEx/y"
    // does not. Backslash escapes are resolved, spaces around the assignment and a carriage return
    // are tolerated, and ".." is folded: "$HOME/a/../b/" gives "/home/u/b/".
    const struct {
        std::optional<std::string> user_dirs;
        const char* folder;
    } cases[] = {
        {std::nullopt, "/home/u/Downloads"},
        {"", "/home/u/Downloads"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Downloads"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n", "/home/u/Telechargements"},
        {"XDG_DOWNLOAD_DIR=\"/srv/dl\"", "/srv/dl"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/My\\ Files/in\\\"side\"\r\n", "/home/u/My Files/in\"side"},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/u"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a/../b/\"\n", "/home/u/b/"},
        {"  XDG_DOWNLOAD_DIR=\"$HOME/x\"  \n", "/home/u/x"},
        // Neither absolute nor under $HOME, unquoted, or another variable: not the format.
        {"XDG_DOWNLOAD_DIR=\"Downloads\"\n", "/home/u/Downloads"},
        {"XDG_DOWNLOAD_DIR=$HOME/x\n", "/home/u/Downloads"},
        {"XDG_DOWNLOAD_DIR=\"$HOMEx/y\"\n", "/home/u/Downloads"},
        {"#XDG_DOWNLOAD_DIR=\"/srv/dl\"\n", "/home/u/Downloads"},
        // The last assignment counts, as when the file is sourced.
        {"XDG_DOWNLOAD_DIR=\"/a\"\nXDG_DOWNLOAD_DIR=\"/b\"\n", "/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user_dirs.value_or("(no file)"));
        // Paths are compared element by element without touching the disk, so a trailing slash
        // makes a difference.
        EXPECT_EQ(download_folder(c.user_dirs, home), fs::path(c.folder));
    }
}

TEST(DownloadFolder, ShowsTheHomeFolderAsATilde) {
    // The home folder must match as whole path elements: "/home/user2" begins with the text
    // "/home/u" but lies outside it. Home itself is not shortened, nor is anything when home is
    // "/".
    const struct {
        const char* path;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/u/Downloads/a.csv", "/home/u", "~/Downloads/a.csv"},
        {"/home/u/Downloads/a.csv", "/home/u/", "~/Downloads/a.csv"},
        {"/home/user2/a.csv", "/home/u", "/home/user2/a.csv"},
        {"/srv/dl/a.csv", "/home/u", "/srv/dl/a.csv"},
        {"/home/u", "/home/u", "/home/u"},
        {"/a.csv", "/", "/a.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown_path(c.path, c.home), c.shown) << c.path << " in " << c.home;
}

// A file that cannot be opened also reads as "", so a test that expects an empty file must check
// separately that it exists.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Shared by the file tests and the service tests; each test gets a new folder under /tmp.
class TemporaryFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // An array rather than a pointer to the literal, because mkdtemp writes the final name
        // into it.
        char pattern[] = "/tmp/orvane-export-test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::vector<std::string> names_in(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order. After sorting, "… (2).csv" comes before "….csv",
        // since a space sorts before a dot.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
};

using NewFileTest = TemporaryFolder;

NameForAttempt numbered(const std::string& name) {
    // Copies the name, so the returned function does not depend on the argument staying alive.
    return [name](int n) { return numbered_export_name(name, n); };
}

TEST_F(NewFileTest, CreatesTheFolderAndNeverReplacesAFile) {
    const fs::path folder = m_root / "a" / "Downloads";
    const std::string name = "orvane-holdings-2026-12-21.csv";
    // write_new_file asks for attempt 1, 2 and so on until a name is free: the first call gets the
    // plain name, the second finds it taken and gets (2).
    auto first = write_new_file(folder, numbered(name), "one\n");
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(first.value(), folder / name);
    auto second = write_new_file(folder, numbered(name), "two\n");
    ASSERT_TRUE(second.ok()) << second.error().message;
    EXPECT_EQ(second.value(), folder / "orvane-holdings-2026-12-21 (2).csv");

    // A name taken by something else, a folder even, is passed over too.
    fs::create_directory(folder / "orvane-holdings-2026-12-21 (3).csv");
    // Attempts 1 to 3 are taken, the third by the folder, so this lands on (4). Empty text still
    // creates a file.
    auto fourth = write_new_file(folder, numbered(name), "");
    ASSERT_TRUE(fourth.ok()) << fourth.error().message;
    EXPECT_EQ(fourth.value(), folder / "orvane-holdings-2026-12-21 (4).csv");

    // The first file still holds its own text after the later writes.
    EXPECT_EQ(read(folder / name), "one\n");
    EXPECT_EQ(read(second.value()), "two\n");
    EXPECT_EQ(read(fourth.value()), "");
    // Only the named files: no temporary file is left behind.
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{
                                    "orvane-holdings-2026-12-21 (2).csv",
                                    "orvane-holdings-2026-12-21 (3).csv",
                                    "orvane-holdings-2026-12-21 (4).csv",
                                    "orvane-holdings-2026-12-21.csv",
                                }));
}

TEST_F(NewFileTest, ADanglingLinkUnderTheNameIsNotFollowed) {
    const std::string name = "orvane-watchlist-2026-12-21.csv";
    // The link's target does not exist. A test that follows links would call the name free, and
    // writing through it would create elsewhere.csv.
    fs::create_symlink(m_root / "elsewhere.csv", m_root / name);
    auto written = write_new_file(m_root, numbered(name), "x");
    ASSERT_TRUE(written.ok()) << written.error().message;
    EXPECT_EQ(written.value(), m_root / "orvane-watchlist-2026-12-21 (2).csv");
    EXPECT_FALSE(fs::exists(m_root / "elsewhere.csv"));
}

TEST_F(NewFileTest, FailsWithATextAndLeavesNothingWhenNoNameIsFree) {
    const std::string name = "orvane-watchlist-2026-12-21.csv";
    // The last argument limits the attempts to two: this call takes the plain name, the next takes
    // (2), and the third has nothing left to try.
    ASSERT_TRUE(write_new_file(m_root, numbered(name), "a", 2).ok());
    ASSERT_TRUE(write_new_file(m_root, numbered(name), "b", 2).ok());
    auto third = write_new_file(m_root, numbered(name), "c", 2);
    ASSERT_FALSE(third.ok());
    EXPECT_NE(third.error().message.find("is taken"), std::string::npos) << third.error().message;
    // Still two entries, so the failed call left no partial or temporary file.
    EXPECT_EQ(names_in(m_root).size(), 2u);
}

TEST_F(NewFileTest, AFolderThatCannotBeMadeFailsWithAText) {
    // A plain file stands where a parent folder is needed, so creating "sub" below it must fail.
    std::ofstream(m_root / "file") << "x";
    auto written = write_new_file(m_root / "file" / "sub", numbered("n.csv"), "x");
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().message.find("cannot create the folder"), std::string::npos)
        << written.error().message;
}

struct Answer {
    std::optional<Result<nlohmann::json>> result;
};

class ExportServiceTest : public TemporaryFolder {
  protected:
    // Makes the call look synchronous. A refusal fills answer before m_service.call returns;
    // otherwise run_one delivers the worker's reply. The reply writes to a local by reference, so
    // it has to arrive before this method returns.
    Result<nlohmann::json> call(const nlohmann::json& args) {
        std::optional<Result<nlohmann::json>> answer;
        m_service.call("export.save_csv", args,
                       [&](Result<nlohmann::json> r) { answer.emplace(std::move(r)); });
        if (!answer) {
            EXPECT_TRUE(m_dispatcher.run_one());
        }
        // Without a reply this gives an ordinary error, so the caller's ok() check fails instead
        // of an empty optional being dereferenced.
        return answer ? std::move(*answer) : Result<nlohmann::json>(make_error("no answer"));
    }

    std::shared_ptr<ExportedFiles> m_exported = std::make_shared<ExportedFiles>();
    testing::QueueDispatcher m_dispatcher;
    // m_root is still empty when this member is built, as SetUp fills it later, so the folder has
    // to be worked out when the function is called. The service also stands last, to be destroyed
    // before what it uses.
    ExportService m_service{[this] {
                                return ExportFolder{m_root / "home" / "Downloads", m_root / "home"};
                            },
                            m_exported, m_dispatcher};
};

TEST_F(ExportServiceTest, WritesTheTextAndAnswersItsPathTwice) {
    // The last row holds multi-byte characters, so the text must be written byte for byte.
    const std::string text = "Symbol,Shares\nNVDA,3\n\xc3\xa9\xe2\x82\xac\n";
    auto first = call({{"name", "orvane-holdings-2026-12-21.csv"}, {"text", text}});
    ASSERT_TRUE(first.ok()) << first.error().message;
    const fs::path path = m_root / "home/Downloads/orvane-holdings-2026-12-21.csv";
    // path is the full path for later calls, shownPath the same file with the home folder as "~"
    // for display.
    EXPECT_EQ(first.value(),
              (nlohmann::json{{"path", path.string()},
                              {"shownPath", "~/Downloads/orvane-holdings-2026-12-21.csv"}}));
    EXPECT_EQ(read(path), text);
    // The file is registered under the very string that was answered, which is what the exact
    // comparison on reveal needs.
    EXPECT_TRUE(m_exported->contains(path.string()));

    auto second = call({{"name", "orvane-holdings-2026-12-21.csv"}, {"text", "2"}});
    ASSERT_TRUE(second.ok()) << second.error().message;
    EXPECT_EQ(second.value()["shownPath"], "~/Downloads/orvane-holdings-2026-12-21 (2).csv");
    EXPECT_TRUE(m_exported->contains(second.value()["path"].get<std::string>()));
    // The second export of the same name went to (2) and left the first file's text alone.
    EXPECT_EQ(read(path), text);
}

TEST_F(ExportServiceTest, RefusesOtherNamesAndBadArgumentsBeforeWriting) {
    // Names that climb out of the folder or have another form come first, then a missing or
    // non-string text, then a missing name.
    const nlohmann::json cases[] = {
        {{"name", "../../.bashrc"}, {"text", "x"}},
        {{"name", "orvane-holdings-2026-12-21.csv/../../x.csv"}, {"text", "x"}},
        {{"name", "notes.txt"}, {"text", "x"}},
        {{"name", "orvane-holdings-2026-12-21.csv"}},
        {{"name", "orvane-holdings-2026-12-21.csv"}, {"text", 5}},
        {{"text", "x"}},
        nlohmann::json::object(),
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.dump());
        std::optional<Result<nlohmann::json>> answer;
        m_service.call("export.save_csv", args,
                       [&](Result<nlohmann::json> r) { answer.emplace(std::move(r)); });
        ASSERT_TRUE(answer); // at once: nothing reached the worker
        EXPECT_FALSE(answer->ok());
    }
    // Even with a valid, empty text the name alone causes the refusal, and the message tells the
    // caller the accepted form.
    auto refused = call({{"name", "x.csv"}, {"text", ""}});
    EXPECT_NE(refused.error().message.find(
                  "export.save_csv: the name must be orvane-holdings-YYYY-MM-DD.csv"),
              std::string::npos)
        << refused.error().message;
    // Not even the folder was created, so the checks come before any work on the disk.
    EXPECT_FALSE(fs::exists(m_root / "home"));
}

} // namespace
} // namespace orvane
