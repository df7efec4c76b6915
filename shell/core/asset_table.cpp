/*
 * Finds a path in the embedded table with two hashes and one comparison, and unpacks a file's
 * Brotli data.
 */
#include "asset_table.h"

#include "asset_hash.h"

#include <brotli/decode.h>

namespace orvane {

const EmbeddedFile* AssetTable::find(std::string_view path) const {
    const std::size_t n = m_table.files.size();
    // With no files, the modulo below would divide by zero.
    if (n == 0 || m_table.seeds.size() != n) {
        return nullptr;
    }
    const std::uint32_t seed = m_table.seeds[asset_hash(path, 0) % n];
    const EmbeddedFile& candidate = m_table.files[asset_hash(path, seed) % n];
    // A path the table lacks also hashes to some slot, so this comparison decides.
    return candidate.path == path ? &candidate : nullptr;
}

Result<std::string> decompress(const EmbeddedFile& file) {
    std::string out(file.original_size, '\0');
    std::size_t out_size = out.size();
    const BrotliDecoderResult result = BrotliDecoderDecompress(
        file.size, file.data, &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
    // out_size went in as the capacity and came back as the bytes written; a short result fails
    // too.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.original_size) {
        return make_error("embedded file " + std::string(file.path) + " is corrupt");
    }
    return out;
}

} // namespace orvane
