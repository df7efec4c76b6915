// The cookie jar file: read at start, created when missing, replaced whole on save.
#include "cookie_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Gives every test a fresh folder of its own, so jars from one test cannot be seen by another.
class CookieFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and
        // tmpl holds the real folder name afterwards.
        std::string tmpl = (fs::temp_directory_path() / "orvane-cookie-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const fs::path& p, const std::string& content) {
        // The unnamed stream closes at the end of the statement, so the content is on file before
        // a CookieFile opens it.
        std::ofstream(p) << content;
    }

    fs::path m_dir;
};

// Seven tab-separated fields: domain, subdomain flag, path, secure flag, expiry, name and value.
const std::string kLine = "localhost\tFALSE\t/\tFALSE\t0\tsid\tabc";
// Starts with # yet is a cookie, not a comment, and ends in a tab because its value is empty;
// trimming the line would lose the seventh field.
const std::string kHttpOnlyLine = "#HttpOnly_.example.org\tTRUE\t/api\tTRUE\t1999999999\tk\t";

TEST_F(CookieFileTest, CreatesFolderAndFileWhenMissing) {
    const auto path = m_dir / "data" / "com.orvane.app" / ".cookies";
    CookieFile file(path);
    EXPECT_TRUE(file.initial_lines().empty());
    EXPECT_TRUE(fs::exists(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CookieFileTest, SaveThenLoadRoundTrips) {
    const auto path = m_dir / ".cookies";
    {
        // The inner block ends this object before the second one loads, so the lines compared
        // below must come from the disk.
        CookieFile file(path);
        // save returns an optional error, so having no value means success.
        ASSERT_FALSE(file.save({kLine, kHttpOnlyLine}).has_value());
    }
    CookieFile again(path);
    EXPECT_EQ(again.initial_lines(), (std::vector<std::string>{kLine, kHttpOnlyLine}));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(CookieFileTest, SaveReplacesTheWholeFile) {
    const auto path = m_dir / ".cookies";
    CookieFile file(path);
    ASSERT_FALSE(file.save({kLine, kHttpOnlyLine}).has_value());
    ASSERT_FALSE(file.save({kLine}).has_value());
    // Reads the raw text instead of loading it, which also pins the header line and the final
    // newline.
    EXPECT_EQ(read(path), "# Netscape HTTP Cookie File\n" + kLine + "\n");
}

TEST_F(CookieFileTest, MalformedFileGivesAnEmptyJarAndStaysUntilSaved) {
    const auto path = m_dir / ".cookies";
    // In order: binary data, no tabs, too few fields, a flag that is neither TRUE nor FALSE, and
    // an expiry that is not a number.
    const std::vector<std::string> bad_files = {"\x89PNG\r\n\x1a\n garbage", "not a cookie\n",
                                                "a\tb\tc\n", "x\tMAYBE\t/\tFALSE\t0\tn\tv\n",
                                                "x\tFALSE\t/\tFALSE\tsoon\tn\tv\n"};
    for (const auto& bad : bad_files) {
        write(path, bad);
        // Must not throw: unreadable content is no reason to fail the start, unlike a path that
        // cannot be opened.
        CookieFile file(path);
        EXPECT_TRUE(file.initial_lines().empty()) << bad;
    }
}

// A line the loader does not understand costs that line only, never the rest of the jar.
TEST_F(CookieFileTest, AnUnreadableLineIsSkippedAndTheOthersLoad) {
    const auto path = m_dir / ".cookies";
    write(path, kLine + "\nnot a cookie\nx\tMAYBE\t/\tFALSE\t0\tn\tv\n" + kHttpOnlyLine + "\n");
    EXPECT_EQ(CookieFile(path).initial_lines(), (std::vector<std::string>{kLine, kHttpOnlyLine}));
}

// Lines as libcurl writes them for unusual but legal Set-Cookie headers load back unchanged.
TEST_F(CookieFileTest, EveryLineLibcurlWritesSurvivesASaveAndALoad) {
    const std::vector<std::string> lines = {
        ".example.test\tTRUE\tb\tFALSE\t0\tx\t1",     // Path=b: no leading "/"
        ".example.test\tTRUE\t\tFALSE\t0\tv\t1",      // Path= (empty)
        ".example.test\tTRUE\t/\tFALSE\t0\tz\t",      // empty value
        ".example.test\tTRUE\t/ x\tFALSE\t0\tt\ta b", // spaces in path and value
        "h\tFALSE\t/\tFALSE\t0\tcr\tend\r",           // a value ending in a carriage return
        "h\tFALSE\t/\tFALSE\t0\t#HttpOnly_n\t1",      // a name that looks like the prefix
    };
    const auto path = m_dir / ".cookies";
    ASSERT_FALSE(CookieFile(path).save(lines).has_value());
    EXPECT_EQ(CookieFile(path).initial_lines(), lines);
}

TEST(CookieLines, ExpiredCookiesAreLeftOut) {
    const std::vector<std::string> lines = {
        "h\tFALSE\t/\tFALSE\t0\tsession\t1", "h\tFALSE\t/\tFALSE\t1\tgone\t",
        "h\tFALSE\t/\tFALSE\t2000\tkept\t1", "h\tFALSE\t/\tFALSE\t1000\tedge\t1"};
    // With now at 1000, expiry 0 marks a session cookie and stays, 1 is past, 2000 is ahead, and
    // 1000 itself already counts as expired.
    EXPECT_EQ(unexpired_cookie_lines(lines, 1000), (std::vector<std::string>{lines[0], lines[2]}));
}

TEST_F(CookieFileTest, CommentsAndBlankLinesAreNotCookies) {
    const auto path = m_dir / ".cookies";
    write(path, "# Netscape HTTP Cookie File\n# a comment\n\n" + kLine + "\n");
    CookieFile file(path);
    EXPECT_EQ(file.initial_lines(), std::vector<std::string>{kLine});
}

TEST_F(CookieFileTest, StartFailsWhenTheFolderCannotBeMade) {
    // A plain file as a parent makes folder creation fail for root too, so this test does not
    // depend on permissions.
    write(m_dir / "plain-file", "x");
    EXPECT_THROW(CookieFile(m_dir / "plain-file" / "sub" / ".cookies"), std::runtime_error);
}

TEST_F(CookieFileTest, StartFailsWhenTheFileCannotBeOpened) {
    fs::create_directory(m_dir / ".cookies"); // a folder where the file should be
    EXPECT_THROW(CookieFile(m_dir / ".cookies"), std::runtime_error);
}

TEST_F(CookieFileTest, FailedSaveKeepsTheOldJar) {
    const auto path = m_dir / "jar" / ".cookies";
    CookieFile file(path);
    ASSERT_FALSE(file.save({kLine}).has_value());
    ::chmod((m_dir / "jar").c_str(), 0500);
    const bool root = ::geteuid() == 0; // root ignores the folder's mode
    // Mode 0500 takes away write access to the folder, so no file can be created or renamed in it.
    // The mode is restored straight after the save, before any assertion, so that TearDown can
    // delete the folder.
    const auto error = file.save({kHttpOnlyLine});
    ::chmod((m_dir / "jar").c_str(), 0700);
    if (!root) {
        EXPECT_TRUE(error.has_value());
        EXPECT_EQ(CookieFile(path).initial_lines(), std::vector<std::string>{kLine});
    }
}

} // namespace
} // namespace orvane
