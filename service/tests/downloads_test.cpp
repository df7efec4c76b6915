// /downloads/<file>: files of the --downloads folder, and nothing outside it.
#include "http/download_routes.h"
#include "service_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace orvane::service::testing {
namespace {

// Starts the real service on a temporary folder and fetches downloads over HTTP, comparing what is
// served with what was written to disk. Files that must stay out of reach do exist, so a 404 for
// them comes from a refusal and not from absence. The folder has to be filled before the service
// starts, since each test writes first and then launches. The last test calls the file name check
// directly, without a service.
TEST(Downloads, ServesFilesOfTheFolderAndNothingElse) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "downloads" / "sub");
    // 300 KiB in which every byte value occurs, NUL included, because 7 is odd and i * 7 runs
    // through all 256 values. A body cut at a NUL or altered as text would not compare equal.
    std::string installer(300 * 1024, '\0');
    for (std::size_t i = 0; i < installer.size(); ++i)
        installer[i] = static_cast<char>(i * 7);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // service is started.
    std::ofstream(dir.path() / "downloads" / "Orvane_latest_x64.dmg", std::ios::binary)
        << installer;
    std::ofstream(dir.path() / "downloads" / ".hidden") << "hidden";
    std::ofstream(dir.path() / "downloads" / "sub" / "nested.txt") << "nested";
    std::ofstream(dir.path() / "secret.txt") << "outside";

    ServiceProcess service(dir.path() / "data",
                           {"--downloads", (dir.path() / "downloads").string()});
    auto http = service.client();
    const auto found = http.Get("/downloads/Orvane_latest_x64.dmg");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->status, 200);
    EXPECT_EQ(found->body, installer);
    EXPECT_EQ(found->get_header_value("Content-Type"), "application/octet-stream");

    // %2F and %2E stand for a slash and a dot, so "..%2Fsecret.txt" names the file written beside
    // the folder. The data folder lies there too.
    for (const char* path :
         {"/downloads/Orvane_latest_x64.exe", "/downloads/..%2Fsecret.txt", "/downloads/%2E%2E",
          "/downloads/.hidden", "/downloads/sub", "/downloads/sub/nested.txt",
          "/downloads/..%2Fdata%2Forvane.db", "/downloads/%2Fetc%2Fpasswd", "/downloads/"}) {
        const auto reply = get_json(http, path);
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_FALSE(reply.body.value("error", "").empty()) << path;
    }
}

TEST(Downloads, OnlyRegularFilesDirectlyInTheFolderAreServed) {
    TempDir dir;
    const auto folder = dir.path() / "downloads";
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "Orvane_latest_x64.dmg") << "installer";
    std::ofstream(dir.path() / "secret.txt") << "outside";
    std::filesystem::create_symlink(dir.path() / "secret.txt", folder / "outside-link.txt");
    // Even a link whose target is itself served is refused: the rule looks at the entry, not at
    // where it leads.
    std::filesystem::create_symlink(folder / "Orvane_latest_x64.dmg", folder / "inside-link.dmg");
    std::filesystem::create_directory_symlink(dir.path(), folder / "folder-link");
    // Opening a pipe for reading blocks until a writer comes, so a request for it has to be turned
    // down rather than left hanging.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    ServiceProcess service(dir.path() / "data", {"--downloads", folder.string()});
    auto http = service.client();
    // The names themselves are plain, so the refusal must rest on the kind of file.
    for (const char* path : {"/downloads/outside-link.txt", "/downloads/inside-link.dmg",
                             "/downloads/folder-link", "/downloads/pipe"}) {
        const auto reply = get_json(http, path);
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_EQ(reply.body.value("error", ""), "No such download") << path;
    }
    const auto found = http.Get("/downloads/Orvane_latest_x64.dmg");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->body, "installer");
}

TEST(Downloads, WithoutAFolderEverythingIs404) {
    TempDir dir;
    ServiceProcess service(dir.path() / "data");
    auto http = service.client();
    EXPECT_EQ(get_json(http, "/downloads/Orvane_latest_amd64.AppImage").status, 404);
}

TEST(Downloads, PlainFileNames) {
    for (const char* name : {"Orvane_latest_x64-setup.exe", "a", "v1.2.3.tar.gz"})
        EXPECT_TRUE(is_plain_file_name(name)) << name;
    // A leading dot, either kind of slash, a space or a byte outside ASCII is enough to refuse a
    // name.
    for (const char* name : {"", ".", "..", ".env", "a/b", "a\\b", "a b", "\xc3\xa9"})
        EXPECT_FALSE(is_plain_file_name(name)) << name;
}

} // namespace
} // namespace orvane::service::testing
