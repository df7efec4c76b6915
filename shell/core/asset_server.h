#pragma once
// Answers a request path of the private origin from the embedded file table. Every path
// yields a file: the document when nothing else fits.
#include "asset_table.h"

namespace orvane {

struct ServedAsset {
    std::string path; // the table key that answered
    std::string content_type;
    std::string bytes;
};

// The table key that answers request_path (percent-encoded, as in the URL); nullptr only
// when the table holds no document.
const EmbeddedFile* resolve_asset(const AssetTable& table, std::string_view request_path);

Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path);

} // namespace orvane
