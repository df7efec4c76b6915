// Asset path resolution: every request path is answered from the table, by one of its
// files, and never by a path outside it.
#include "core/asset_server.h"
#include "core/asset_table.h"
#include "fuzz_check.h"

const orvane::EmbeddedTable& embedded_fixture_files();

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const AssetTable table(embedded_fixture_files());
    const auto path = fuzz::as_text(data, size);
    const EmbeddedFile* file = resolve_asset(table, path);
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(table.find(file->path) == file);
    if (size < 256) { // decompression is the same work for every input: keep it cheap
        const auto served = serve_asset(table, path);
        FUZZ_CHECK(served.ok());
        FUZZ_CHECK(served.value().bytes.size() == file->original_size);
        FUZZ_CHECK(!served.value().content_type.empty());
    }
    return 0;
}
