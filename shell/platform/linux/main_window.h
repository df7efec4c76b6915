#pragma once
// The main window, labelled `main`: a GTK window holding the web view that shows the
// interface, with the bridge attached. Main thread only.
#include "bridge_extension_loader.h"
#include "bridge_host.h"
#include "core/asset_table.h"
#include "core/bridge_router.h"
#include "core/shell_config.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

namespace orvane {

class MainWindow {
  public:
    // Throws std::runtime_error when the window or its web view cannot be created.
    // extension: whether context has the shell's web-process extension.
    MainWindow(WebKitWebContext* context, const ShellConfig& config, const AssetTable& scripts,
               const AssetTable& icons, const BridgeRouter& router, BridgeExtension extension);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    WebKitWebView* view() const { return m_view; }
    // Shows the window and loads the interface document. The window's icons, and then
    // after_load, come once that first load has finished (or failed).
    void show_and_load(const ShellConfig& config, std::function<void()> after_load = {});

  private:
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    void finish_first_load();

    const AssetTable& m_icons;
    std::function<void()> m_after_load;
    gulong m_load_handler = 0;
    GtkWidget* m_window = nullptr; // owned by GTK's window list until destroyed
    WebKitWebView* m_view = nullptr;
    WebKitUserContentManager* m_content = nullptr;
    std::unique_ptr<BridgeHost> m_bridge;
};

} // namespace orvane
