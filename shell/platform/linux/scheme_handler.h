#pragma once
// Serves the private origin orvane://app/ from the embedded file table.
#include "core/asset_table.h"

#include <webkit2/webkit2.h>

namespace orvane {

// Registers the scheme on context and with its security manager (secure, CORS-enabled,
// display-isolated). table must outlive context.
void register_private_scheme(WebKitWebContext* context, const AssetTable& table);

} // namespace orvane
