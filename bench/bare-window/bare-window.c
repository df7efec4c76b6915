/* A bare WebKitGTK window, the floor the shell is measured against: one 1280 x 800 window
 * whose web view loads the interface's built files from a private scheme ("bare://app/"),
 * with a persistent website data manager as the shell has, and nothing else (no bridge,
 * no injected scripts, no services).
 *
 *   bare-window DIST_DIR [TRACE_FILE]
 *
 * Once the document has loaded, the times of its DOMContentLoaded and first contentful
 * paint (milliseconds since 1970, from the page's own performance entries) are appended
 * to TRACE_FILE as "dom-content-loaded T" and "first-paint T". The window stays open
 * until the process is ended. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* dist_dir;
static const char* trace_file;

static const char* mime_of(const char* path) {
    const char* dot = strrchr(path, '.');
    if (dot == NULL)
        return "application/octet-stream";
    if (strcmp(dot, ".html") == 0)
        return "text/html";
    if (strcmp(dot, ".js") == 0)
        return "text/javascript";
    if (strcmp(dot, ".css") == 0)
        return "text/css";
    if (strcmp(dot, ".svg") == 0)
        return "image/svg+xml";
    if (strcmp(dot, ".png") == 0)
        return "image/png";
    if (strcmp(dot, ".woff2") == 0)
        return "font/woff2";
    return "application/octet-stream";
}

/* Serves a file of DIST_DIR; a path that names no file gets index.html, as in the shell. */
static void serve(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    const char* path = webkit_uri_scheme_request_get_path(request);
    gchar* file = NULL;
    if (path != NULL && strstr(path, "..") == NULL && strcmp(path, "/") != 0 && path[0] != '\0')
        file = g_build_filename(dist_dir, path, NULL);
    if (file == NULL || !g_file_test(file, G_FILE_TEST_IS_REGULAR)) {
        g_free(file);
        file = g_build_filename(dist_dir, "index.html", NULL);
    }
    gchar* bytes = NULL;
    gsize length = 0;
    GError* error = NULL;
    if (!g_file_get_contents(file, &bytes, &length, &error)) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        g_free(file);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes, (gssize)length, g_free);
    webkit_uri_scheme_request_finish(request, stream, (gint64)length, mime_of(file));
    g_object_unref(stream);
    g_free(file);
}

static const char* kTimes = "(() => { const nav = performance.getEntriesByType('navigation')[0];"
                            " const paint = performance.getEntriesByType('paint').find((p) => "
                            "p.name === 'first-contentful-paint');"
                            " return 'dom-content-loaded ' + (performance.timeOrigin + "
                            "nav.domContentLoadedEventStart).toFixed(3) +"
                            " '\\nfirst-paint ' + (paint ? (performance.timeOrigin + "
                            "paint.startTime).toFixed(3) : 'none'); })()";

static void on_times(GObject* view, GAsyncResult* result, gpointer unused) {
    (void)unused;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, NULL);
    if (value == NULL)
        return;
    gchar* text = jsc_value_to_string(value);
    FILE* out = fopen(trace_file, "a");
    if (out != NULL) {
        fprintf(out, "%s\n", text);
        fclose(out);
    }
    g_free(text);
    g_object_unref(value);
}

static gboolean ask_times(gpointer view) {
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), kTimes, -1, NULL, NULL, NULL,
                                        on_times, NULL);
    return G_SOURCE_REMOVE;
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer unused) {
    (void)unused;
    /* The first paint can come after the load event: ask a little later. */
    if (event == WEBKIT_LOAD_FINISHED && trace_file != NULL)
        g_timeout_add(300, ask_times, view);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s DIST_DIR [TRACE_FILE]\n", argv[0]);
        return 2;
    }
    dist_dir = argv[1];
    trace_file = argc > 2 ? argv[2] : NULL;
    gtk_init(&argc, &argv);

    gchar* data = g_build_filename(g_get_user_data_dir(), "bare-window", NULL);
    gchar* cache = g_build_filename(g_get_user_cache_dir(), "bare-window", NULL);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data, "base-cache-directory", cache, NULL);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://app/");
    gtk_main();

    g_object_unref(context);
    g_object_unref(manager);
    g_free(data);
    g_free(cache);
    return 0;
}
