// The shell's web-process extension: it receives a bridge answer's bytes as a sealed memfd
// (a user message from the shell: such messages come only from the UI process, never from a
// page) and hands them to the relay in its isolated world as an array buffer, so megabytes
// cross into the web process without base64 text. It adds nothing to
// any world: page scripts have no new way to reach native code.
#include "chunk_message.h"

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace orvane {
namespace {

// The relay's world, named by the shell at start-up (the same name as its user content
// manager's world, which WebKit resolves to the same world in the web process).
WebKitScriptWorld* g_bridge_world = nullptr;

// The size of a chunk's memfd, once it is sealed against any change of size or content
// (the shell cannot resize or rewrite it while it is read); 0 when it is not such a chunk.
std::size_t sealed_size(int fd) {
    const int seals = ::fcntl(fd, F_GET_SEALS);
    const int needed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    struct stat info {};
    if (seals < 0 || (seals & needed) != needed || ::fstat(fd, &info) != 0 || info.st_size <= 0 ||
        static_cast<std::uint64_t>(info.st_size) > kMaxChunkBytes) {
        return 0;
    }
    return static_cast<std::size_t>(info.st_size);
}

// The chunk as an array buffer of context, read from the memfd straight into the buffer's
// memory. The engine's own buffer: the web process refuses array buffers over memory it
// did not allocate (a mapping of the memfd would take the engine's memory cage down, which
// it aborts on), so the bytes are copied once, by the kernel. nullptr on failure.
JSCValue* read_chunk(JSCContext* context, int fd) {
    const std::size_t size = sealed_size(fd);
    JSCValue* constructor = size > 0 ? jsc_context_get_value(context, "ArrayBuffer") : nullptr;
    if (constructor == nullptr) {
        return nullptr;
    }
    JSCValue* buffer = jsc_value_constructor_call(constructor, G_TYPE_DOUBLE,
                                                  static_cast<double>(size), G_TYPE_NONE);
    g_object_unref(constructor);
    gsize length = 0;
    auto* data = buffer != nullptr && jsc_value_is_array_buffer(buffer)
                     ? static_cast<std::uint8_t*>(jsc_value_array_buffer_get_data(buffer, &length))
                     : nullptr;
    std::size_t done = 0;
    while (data != nullptr && length == size && done < size) {
        const ssize_t got = ::pread(fd, data + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    if (done != size) {
        if (buffer != nullptr) {
            g_object_unref(buffer);
        }
        return nullptr;
    }
    return buffer;
}

// The page's main frame, as last seen when the relay's world got a window there.
constexpr const char* kMainFrameKey = "orvane-bridge-main-frame";

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
    if (webkit_frame_is_main_frame(frame)) {
        g_object_set_data_full(G_OBJECT(page), kMainFrameKey, g_object_ref(frame), g_object_unref);
    }
}

// Hands the chunk to the relay of the page's main frame.
bool deliver(WebKitWebPage* page, std::uint64_t id, int fd) {
    auto* frame = static_cast<WebKitFrame*>(g_object_get_data(G_OBJECT(page), kMainFrameKey));
    JSCContext* context = frame != nullptr
                              ? webkit_frame_get_js_context_for_script_world(frame, g_bridge_world)
                              : nullptr;
    if (context == nullptr) {
        return false;
    }
    bool delivered = false;
    JSCValue* receiver = jsc_context_get_value(context, kChunkReceiver);
    if (receiver != nullptr && jsc_value_is_function(receiver)) {
        if (JSCValue* buffer = read_chunk(context, fd)) {
            JSCValue* result =
                jsc_value_function_call(receiver, G_TYPE_DOUBLE, static_cast<double>(id),
                                        JSC_TYPE_VALUE, buffer, G_TYPE_NONE);
            delivered = result != nullptr && jsc_context_get_exception(context) == nullptr &&
                        jsc_value_is_boolean(result) && jsc_value_to_boolean(result);
            if (result != nullptr) {
                g_object_unref(result);
            }
            g_object_unref(buffer);
        }
    }
    jsc_context_clear_exception(context);
    if (receiver != nullptr) {
        g_object_unref(receiver);
    }
    g_object_unref(context);
    return delivered;
}

bool receive_chunk(WebKitWebPage* page, WebKitUserMessage* message) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(t)")) ||
        fds == nullptr || g_unix_fd_list_get_length(fds) != 1) {
        return false;
    }
    guint64 id = 0;
    g_variant_get(parameters, "(t)", &id);
    const int fd = g_unix_fd_list_get(fds, 0, nullptr); // a copy of the list's descriptor
    if (fd < 0) {
        return false;
    }
    const bool delivered = deliver(page, id, fd);
    ::close(fd);
    return delivered;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    const char* name = webkit_user_message_get_name(message);
    if (name == nullptr || std::string(name) != kChunkMessage) {
        return FALSE;
    }
    const bool delivered = receive_chunk(page, message);
    webkit_user_message_send_reply(
        message, webkit_user_message_new(kChunkMessage, g_variant_new("(b)", delivered)));
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

} // namespace
} // namespace orvane

extern "C" G_MODULE_EXPORT void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                               const GVariant* user_data) {
    auto* data = const_cast<GVariant*>(user_data);
    if (data == nullptr || !g_variant_is_of_type(data, G_VARIANT_TYPE("(s)"))) {
        return; // not started by the shell: receive nothing
    }
    const char* world = nullptr;
    g_variant_get(data, "(&s)", &world);
    orvane::g_bridge_world = webkit_script_world_new_with_name(world);
    g_signal_connect(orvane::g_bridge_world, "window-object-cleared",
                     G_CALLBACK(orvane::on_window_object_cleared), nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(orvane::on_page_created), nullptr);
}
