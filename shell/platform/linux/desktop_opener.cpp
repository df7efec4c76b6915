/*
 * Opens a URL through GIO's default handler and shows a file by asking the file manager over D-Bus
 * first. The D-Bus step hands back its error text instead of failing outright, so the caller can
 * fall back to opening the folder and, should that fail too, give both reasons in one message.
 */
#include "desktop_opener.h"

#include "gobject_ptr.h"

#include <gio/gio.h>

#include <optional>

namespace orvane {

Result<std::monostate> launch_with_default_handler(const std::string& url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        std::string message = "cannot open " + url + ": " + (error ? error->message : "unknown");
        g_clear_error(&error);
        return make_error(std::move(message));
    }
    return std::monostate{};
}

namespace {

// The file manager's own answer, bus activation included; most file managers of the
// desktops (Nautilus, Dolphin, Nemo, Caja, Thunar) implement it.
std::optional<std::string> show_items(const char* uri) {
    // Nothing returned means the file manager answered; a text is the reason it did not.
    GError* error = nullptr;
    const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus.get()) {
        std::string message = error ? error->message : "no session bus";
        g_clear_error(&error);
        return message;
    }
    // The "as" in the format below consumes this builder and the call takes over the floating
    // tuple, so neither is freed here.
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri);
    GVariant* answer = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (!answer) {
        std::string message = error ? error->message : "no answer";
        g_clear_error(&error);
        return message;
    }
    // The reply's content is not read: that one came is enough.
    g_variant_unref(answer);
    return std::nullopt;
}

std::string uri_of(GFile* file) {
    char* uri = g_file_get_uri(file);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

} // namespace

Result<std::monostate> reveal_in_file_manager(const std::string& path) {
    const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    const GObjectPtr<GFile> parent(g_file_get_parent(file.get()));
    const std::string uri = uri_of(file.get());
    // A path with no parent, such as /, stands in as its own folder.
    const std::string folder = parent.get() ? uri_of(parent.get()) : uri;

    const auto not_shown = show_items(uri.c_str());
    if (!not_shown)
        return std::monostate{};
    // For /data/a/x.csv this opens /data/a, without the file selected.
    auto opened = launch_with_default_handler(folder);
    if (!opened)
        return make_error("cannot show " + path + ": the file manager answered: " + *not_shown +
                          "; " + opened.error().message);
    return std::monostate{};
}

} // namespace orvane
