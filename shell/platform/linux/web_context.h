#pragma once
// The web context of the shell: persistent website data in the data folder, the private
// scheme, no downloads, and automation when asked for. Main thread only.
#include "core/asset_table.h"
#include "core/shell_config.h"
#include "gobject_ptr.h"

#include <webkit2/webkit2.h>

namespace orvane {

// Throws std::runtime_error when the context cannot be created. ui_files must outlive it.
GObjectPtr<WebKitWebContext> make_web_context(const ShellConfig& config,
                                              const AssetTable& ui_files);

// Lets WebKitWebDriver drive view: answers each automation session with it.
void allow_automation(WebKitWebContext* context, WebKitWebView* view, const ShellConfig& config);

} // namespace orvane
