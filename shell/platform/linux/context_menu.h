#pragma once
// Trims the web view's context menu to the entries core/context_menu_filter.h keeps.
// Main thread only.
#include <webkit2/webkit2.h>

namespace orvane {

// Connects to the view's "context-menu" signal.
void trim_context_menus(WebKitWebView* view);

} // namespace orvane
