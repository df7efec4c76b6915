/*
 * Checks how request paths become embedded files, content types and bytes. Most cases run on a
 * small fixture table, where the expected file and type are known in advance. The interface table
 * is instead compared with the build folder on disk, in both directions. Sniffing of content types
 * and decompression of bad data are also tested directly, without a table.
 */
#include "asset_server.h"
#include "asset_table.h"
#include "content_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

const orvane::EmbeddedTable& embedded_fixture_files();
const orvane::EmbeddedTable& embedded_ui_files();

namespace orvane {
namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string, so
// it shows up as a mismatch and not as an exception.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct ServeCase {
    const char* request;
    const char* file;
    const char* type;
};

// Pins the lookup rules: a trailing slash is dropped, "/docs" finds "/docs.html", "/guide" finds
// "/guide/index.html", and whatever finds nothing gets the document instead of an error. Escapes
// are decoded, so "%61pp.js" is app.js, while the broken escape in "app.js%" ends at the document.
// Dot segments are not folded: "/assets/../assets/app.js" would otherwise reach app.js.
TEST(AssetServer, ResolvesAndTypesRequestPaths) {
    const AssetTable table(embedded_fixture_files());
    const ServeCase cases[] = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/index.html/", "/index.html", "text/html"},
        {"/assets/app.js", "/assets/app.js", "text/javascript"},
        {"/assets/style.css", "/assets/style.css", "text/css"},
        // Its content starts "<?xml" but an .svg path is never sniffed.
        {"/icon.svg", "/icon.svg", "image/svg+xml"},
        // Sniffing wins over the extension table.
        {"/assets/logo.png", "/assets/logo.png", "image/png"},
        // Plain text gives no type: the extension decides, and ".txt" is not in the table.
        {"/notes.txt", "/notes.txt", "text/html"},
        {"/docs", "/docs.html", "text/html"},
        {"/docs/", "/docs.html", "text/html"},
        {"/guide", "/guide/index.html", "text/html"},
        {"/guide/", "/guide/index.html", "text/html"},
        {"/assets/with%20space.js", "/assets/with space.js", "text/javascript"},
        {"/assets/%61pp.js", "/assets/app.js", "text/javascript"},
        {"/assets/app.js%", "/index.html", "text/html"},
        // Unknown paths fall back to the document, typed by its content.
        {"/missing.js", "/index.html", "text/html"},
        {"/assets/", "/index.html", "text/html"},
        {"/../index.html", "/index.html", "text/html"},
        {"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
        {"/assets/../assets/app.js", "/index.html", "text/html"},
        {"//", "/index.html", "text/html"},
    };
    for (const ServeCase& c : cases) {
        SCOPED_TRACE(c.request);
        Result<ServedAsset> served = serve_asset(table, c.request);
        ASSERT_TRUE(served.ok());
        EXPECT_EQ(served.value().path, c.file);
        EXPECT_EQ(served.value().content_type, c.type);
    }
}

TEST(AssetServer, ServesTheBytesOfTheFixtureFolder) {
    const AssetTable table(embedded_fixture_files());
    Result<ServedAsset> served = serve_asset(table, "/assets/logo.png");
    ASSERT_TRUE(served.ok());
    // The expected bytes come from the source tree, found through __FILE__. The first "assets"
    // after "fixtures" is the folder the table's keys start from, the second belongs to the key.
    EXPECT_EQ(served.value().bytes, read_file(std::filesystem::path(__FILE__).parent_path() /
                                              "fixtures/assets/assets/logo.png"));
}

// The fallback itself needs a document, so with no entries even "/" ends in null and an error.
TEST(AssetServer, AnEmptyTableHasNoDocument) {
    const AssetTable table(EmbeddedTable{});
    EXPECT_EQ(resolve_asset(table, "/"), nullptr);
    EXPECT_FALSE(serve_asset(table, "/").ok());
}

TEST(AssetTable, FindsEveryKeyAndNothingElse) {
    const AssetTable table(embedded_fixture_files());
    std::set<std::string_view> keys;
    for (const EmbeddedFile& file : table.files()) {
        keys.insert(file.path);
        // Comparing addresses shows that find returns the table's own entry, and the first one if
        // a path occurred twice.
        EXPECT_EQ(table.find(file.path), &file) << file.path;
    }
    // A repeated path would make the set smaller than the table.
    EXPECT_EQ(keys.size(), table.files().size());
    // Near misses: find compares keys exactly, so a missing slash, another case or a folder name
    // gives null. Even "/" does, since mapping it to the document happens in the serving step.
    for (const char* other : {"", "/", "index.html", "/INDEX.HTML", "/index.htm", "/assets"}) {
        EXPECT_EQ(table.find(other), nullptr) << other;
    }
}

TEST(AssetTable, CorruptStoredBytesAreAnErrorNotACrash) {
    static const unsigned char kGarbage[] = {0xff, 0x00, 0x13, 0x37};
    const EmbeddedFile file{"/x.js", kGarbage, sizeof kGarbage, 100};
    EXPECT_FALSE(decompress(file).ok());
}

// The interface table holds ui/dist exactly: every file, byte for byte, and nothing more.
TEST(EmbeddedInterface, ServedBytesEqualTheBuildOutput) {
    const std::filesystem::path dist = ORVANE_UI_DIST_DIR;
    // Without a build there is nothing to compare with, so the test is skipped, not failed.
    if (!std::filesystem::exists(dist / "index.html")) {
        GTEST_SKIP() << "ui/dist has not been built";
    }
    const AssetTable table(embedded_ui_files());
    std::size_t files_on_disk = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files_on_disk;
        // Keys use forward slashes and a leading one: assets/a.js under dist becomes
        // "/assets/a.js".
        const std::string key =
            "/" + std::filesystem::relative(entry.path(), dist).generic_string();
        SCOPED_TRACE(key);
        const EmbeddedFile* file = table.find(key);
        ASSERT_NE(file, nullptr);
        Result<std::string> bytes = decompress(*file);
        ASSERT_TRUE(bytes.ok());
        // A plain truth check, so a mismatch does not print two whole files.
        EXPECT_TRUE(bytes.value() == read_file(entry.path()));
        // Storage may add at most 15 bytes to a file: 100 original bytes may take up to 115.
        EXPECT_LT(file->size, file->original_size + 16);
    }
    // Each file on disk was found above, so equal counts mean that the table has no extra entry.
    EXPECT_EQ(files_on_disk, table.files().size());
    Result<ServedAsset> document = serve_asset(table, "/");
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(document.value().content_type, "text/html");
}

// Leading white space is skipped, and a tag name must end where the pattern does: "<p>" counts as
// HTML but "<pre>" does not. No match gives nullopt, not a default type.
TEST(ContentType, SniffsLeadingBytes) {
    EXPECT_EQ(sniff_content_type("  \n<!DOCTYPE html>"), "text/html");
    EXPECT_EQ(sniff_content_type("<html>"), "text/html");
    EXPECT_EQ(sniff_content_type("<p>x"), "text/html");
    EXPECT_EQ(sniff_content_type("<pre>"), std::nullopt);
    EXPECT_EQ(sniff_content_type("GIF89a..."), "image/gif");
    EXPECT_EQ(sniff_content_type("%PDF-1.7"), "application/pdf");
    EXPECT_EQ(sniff_content_type("export const a = 1;"), std::nullopt);
    EXPECT_EQ(sniff_content_type(""), std::nullopt);
}

} // namespace
} // namespace orvane
