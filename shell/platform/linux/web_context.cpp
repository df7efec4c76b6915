/*
 * Sets up the web context and lets automation sessions use an existing view. make_web_context
 * attaches storage, the private scheme, the language and the download refusal before it returns
 * the context, so a view created on it finds them in place. allow_automation then takes that
 * context and the view; its handler runs only if the context was made with config.automation set,
 * since WebKit starts no session otherwise.
 */
#include "web_context.h"

#include "scheme_handler.h"
#include "web_language.h"

#include <stdexcept>

namespace orvane {

namespace {

// g_getenv gives null for an unset name, and a std::string cannot be built from null; unset and
// empty therefore read alike.
std::string environment_value(const char* name) {
    const char* value = g_getenv(name);
    return value ? value : "";
}

/** Hands the web view a valid language, so that no Intl call of the interface meets "C". */
void set_web_language(WebKitWebContext* context) {
    const std::string language =
        web_language({environment_value("LANGUAGE"), environment_value("LC_ALL"),
                      environment_value("LC_MESSAGES"), environment_value("LANG")});
    // WebKit reads the list up to the null entry; the first entry points into language, which must
    // live through the call.
    const gchar* const languages[] = {language.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
}

// The view saves nothing by itself: a download it would start (a link with a download
// attribute, an attachment) would be written without asking. Cancelled before any
// destination is chosen, so no file is made.
void refuse_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
}

} // namespace

GObjectPtr<WebKitWebContext> make_web_context(const ShellConfig& config,
                                              const AssetTable& ui_files) {
    const std::string data = config.data_dir.string();
    const std::string cache = (config.data_dir / "cache").string();
    GObjectPtr<WebKitWebsiteDataManager> storage(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    if (!storage) {
        throw std::runtime_error("the web view's data manager cannot be created");
    }
    GObjectPtr<WebKitWebContext> context(
        webkit_web_context_new_with_website_data_manager(storage.get()));
    if (!context) {
        throw std::runtime_error("the web context cannot be created");
    }
    register_private_scheme(context.get(), ui_files);
    set_web_language(context.get());
    g_signal_connect(context.get(), "download-started", G_CALLBACK(refuse_download), nullptr);
    if (config.automation) {
        webkit_web_context_set_automation_allowed(context.get(), TRUE);
    }
    return context;
}

namespace {

// Owned by the automation-started handler. Name and version are copies, so the config need not
// outlive allow_automation; view is borrowed and must outlive the sessions that ask for it.
struct AutomationTarget {
    WebKitWebView* view;
    std::string name;
    std::string version;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<AutomationTarget*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    const auto* target = static_cast<AutomationTarget*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, target->name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    // Numbers that sscanf does not match stay zero: "2.5" becomes 2.5.0, and "1.4.2-beta" becomes
    // 1.4.2.
    std::sscanf(target->version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major),
                                        static_cast<guint64>(minor), static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session only borrows the target; the handler on the context still owns it.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

} // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView* view, const ShellConfig& config) {
    auto* target = new AutomationTarget{view, config.product_name, config.version};
    // The destroy callback deletes the target when the handler is disconnected or the context is
    // finalized, so it is freed once however many sessions start.
    g_signal_connect_data(
        context, "automation-started", G_CALLBACK(on_automation_started), target,
        [](gpointer data, GClosure*) { delete static_cast<AutomationTarget*>(data); },
        GConnectFlags{});
}

} // namespace orvane
