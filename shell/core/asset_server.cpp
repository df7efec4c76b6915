#include "asset_server.h"

#include "content_type.h"

namespace orvane {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

constexpr std::string_view kDocument = "/index.html";

// Steps 1 and 2 of the resolution: one trailing '/' off, percent-decoded, "" → index.html.
// The result keeps a leading '/' because table keys carry one.
std::string lookup_key(std::string_view request_path) {
    std::string_view path = request_path;
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    std::string decoded = percent_decode(path);
    if (decoded.starts_with('/')) {
        decoded.erase(0, 1);
    }
    if (decoded.empty()) {
        decoded = "index.html";
    }
    return "/" + decoded;
}

} // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

const EmbeddedFile* resolve_asset(const AssetTable& table, std::string_view request_path) {
    const std::string key = lookup_key(request_path);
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
