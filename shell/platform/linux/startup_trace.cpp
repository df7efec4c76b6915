/*
 * Appends one timing line to a file after the view first reports a finished load. trace_startup
 * hands a heap-allocated Trace to the load handler, which disconnects itself and passes the Trace
 * to a script evaluation whose callback frees it. If the evaluation fails, nothing is written.
 */
#include "startup_trace.h"

#include <cstdio>
#include <memory>

namespace orvane {
namespace {

// domContentLoadedEventStart counts from timeOrigin, so the sum is an absolute time.
constexpr const char* kDomContentLoaded =
    "performance.timeOrigin + performance.getEntriesByType('navigation')[0]"
    ".domContentLoadedEventStart";

struct Trace {
    std::string file;
    gulong handler = 0;
};

void on_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Trace> trace(static_cast<Trace*>(data));
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (value == nullptr) {
        return;
    }
    if (std::FILE* out = std::fopen(trace->file.c_str(), "a")) {
        std::fprintf(out, "dom-content-loaded %.3f\n", jsc_value_to_double(value));
        std::fclose(out);
    }
    g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    auto* trace = static_cast<Trace*>(data);
    // Disconnected first: a later load would otherwise start another evaluation with a Trace that
    // on_evaluated has freed.
    g_signal_handler_disconnect(view, trace->handler);
    webkit_web_view_evaluate_javascript(view, kDomContentLoaded, -1, nullptr, nullptr, nullptr,
                                        on_evaluated, trace);
}

} // namespace

void trace_startup(WebKitWebView* view, std::string file) {
    auto* trace = new Trace{std::move(file)};
    trace->handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), trace);
}

} // namespace orvane
