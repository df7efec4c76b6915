#pragma once
// Start-up measurement for the benchmark: when ORVANE_STARTUP_TRACE names a file, the
// shell appends "dom-content-loaded <ms since 1970>" once the first document has loaded,
// read from the page's own Navigation Timing. Nothing is written otherwise.
#include <webkit2/webkit2.h>

#include <string>

namespace orvane {

void trace_startup(WebKitWebView* view, std::string file);

} // namespace orvane
