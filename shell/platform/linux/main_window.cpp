#include "main_window.h"

#include "context_menu.h"
#include "core/identity.h"
#include "gobject_ptr.h"
#include "injected_scripts.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace orvane {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 800;
constexpr int kMinimumWidth = 960;
constexpr int kMinimumHeight = 600;

GList* icon_list(const AssetTable& icons) {
    GList* list = nullptr;
    for (const EmbeddedFile& file : icons.files()) {
        Result<std::string> png = decompress(file);
        if (!png) {
            continue;
        }
        GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
        if (!loader ||
            !gdk_pixbuf_loader_write(loader.get(),
                                     reinterpret_cast<const guchar*>(png.value().data()),
                                     png.value().size(), nullptr) ||
            !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
            continue;
        }
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get())) {
            list = g_list_append(list, g_object_ref(pixbuf));
        }
    }
    return list;
}

void configure_settings(WebKitWebView* view, const ShellConfig& config) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, config.dev_mode ? TRUE : FALSE);
    // WebKitGTK binds no zoom shortcuts; the level stays at 1 for the life of the view.
    webkit_web_view_set_zoom_level(view, 1.0);
}

// The shell takes file drops itself: a file dropped on the window, or any other way of
// sending the view to a local file, never replaces the interface with that file.
gboolean refuse_local_files(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && g_ascii_strncasecmp(uri, "file:", 5) == 0) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

} // namespace

MainWindow::MainWindow(WebKitWebContext* context, const ShellConfig& config,
                       const AssetTable& scripts, const AssetTable& icons,
                       const BridgeRouter& router, BridgeExtension extension)
    : m_icons(icons) {
    m_content = webkit_user_content_manager_new();
    add_injected_scripts(m_content, scripts, config);

    m_view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", m_content,
        "is-controlled-by-automation", config.automation ? TRUE : FALSE, nullptr));
    if (m_view == nullptr) {
        throw std::runtime_error("the web view cannot be created");
    }
    m_bridge = std::make_unique<BridgeHost>(m_content, m_view, std::string(kMainWindowLabel),
                                            router, std::move(extension));
    configure_settings(m_view, config);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(refuse_local_files), nullptr);
    trim_context_menus(m_view);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (m_window == nullptr) {
        throw std::runtime_error("the main window cannot be created");
    }
    GtkWindow* window = GTK_WINDOW(m_window);
    gtk_widget_set_name(m_window, std::string(kMainWindowLabel).c_str());
    gtk_window_set_title(window, config.product_name.c_str());
    gtk_window_set_default_size(window, kDefaultWidth, kDefaultHeight);
    GdkGeometry geometry{};
    geometry.min_width = kMinimumWidth;
    geometry.min_height = kMinimumHeight;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(window, TRUE);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    // The last window gone ends the event loop, and with it the process.
    g_signal_connect(m_window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}

MainWindow::~MainWindow() {
    if (m_load_handler != 0) {
        g_signal_handler_disconnect(m_view, m_load_handler);
    }
    m_bridge.reset();
    g_object_unref(m_content);
}

void MainWindow::show_and_load(const ShellConfig& config, std::function<void()> after_load) {
    m_after_load = std::move(after_load);
    m_load_handler = g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    // The page is asked for before the window is shown. Shown first, the window's first draw
    // can fall while the new web process is setting itself up: WebKit's drawing then waits up
    // to half a second for a backing store from a web process that is itself waiting for an
    // answer from this process's main thread, and the page starts that much later.
    webkit_web_view_load_uri(m_view, config.start_url.c_str());
    gtk_widget_show_all(m_window);
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_FINISHED) {
        static_cast<MainWindow*>(self)->finish_first_load();
    }
}

void MainWindow::finish_first_load() {
    g_signal_handler_disconnect(m_view, m_load_handler);
    m_load_handler = 0;
    // Decoding the icons' PNGs is work the first paint need not wait for.
    if (GList* icons_list = icon_list(m_icons)) {
        gtk_window_set_icon_list(GTK_WINDOW(m_window), icons_list);
        g_list_free_full(icons_list, g_object_unref);
    }
    if (auto after_load = std::exchange(m_after_load, nullptr)) {
        after_load();
    }
}

} // namespace orvane
