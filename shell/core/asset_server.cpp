/*
 * Maps a request path to an embedded file and returns its decompressed bytes with a content type.
 * lookup_key normalises the path, resolve_asset tries that key and its variants in the table, and
 * serve_asset decompresses the hit. Nothing is cached, so each request decompresses again.
 */
#include "asset_server.h"

#include "content_type.h"
#include "http_url.h"

namespace orvane {
namespace {

constexpr std::string_view kDocument = "/index.html";

// Steps 1 and 2 of the resolution: one trailing '/' off, percent-decoded, "" → index.html.
// The result keeps a leading '/' because table keys carry one.
std::string lookup_key(std::string_view request_path) {
    std::string_view path = request_path;
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    std::string decoded = percent_decode(path);
    // Taken off here and put back at the return, so a path gives the same key with or without its
    // leading slash.
    if (decoded.starts_with('/')) {
        decoded.erase(0, 1);
    }
    if (decoded.empty()) {
        decoded = "index.html";
    }
    return "/" + decoded;
}

} // namespace

const EmbeddedFile* resolve_asset(const AssetTable& table, std::string_view request_path) {
    const std::string key = lookup_key(request_path);
    // The first hit wins: "/docs/" tries /docs, /docs.html and /docs/index.html, then falls back
    // to the document.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
        if (const EmbeddedFile* file = table.find(candidate)) {
            return file;
        }
    }
    return table.find(kDocument);
}

Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path) {
    const EmbeddedFile* file = resolve_asset(table, request_path);
    if (file == nullptr) {
        return make_error("the embedded file table holds no document");
    }
    auto bytes = decompress(*file);
    if (!bytes) {
        return bytes.error();
    }
    const std::string key = lookup_key(request_path);
    ServedAsset served;
    served.path = std::string(file->path);
    served.content_type = content_type_for(key, bytes.value());
    served.bytes = std::move(bytes.value());
    return served;
}

} // namespace orvane
