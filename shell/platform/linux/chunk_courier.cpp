/*
 * Moves large answers to the web process as a sealed memory file and reports through a callback
 * whether they arrived. send fills the file, attaches it to a user message and leaves an InFlight
 * record for on_reply, which reads the extension's verdict and runs the callback. The State is
 * shared between the courier and those records, so what one reply learns, such as a missing
 * extension, steers later calls to available.
 */
#include "chunk_courier.h"

#include "web_extension/chunk_message.h"

#include <gio/gunixfdlist.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

namespace orvane {

// enabled starts as what the loader reported and only ever turns false. said lets a single notice
// out, whichever way is reported first.
struct ChunkCourier::State {
    BridgeExtension extension;
    bool enabled = false;
    bool said = false;
    std::uint64_t next_id = 0;

    // Says once which way bytes travel, when the first answer with large bytes has gone.
    void say(const std::string& way) {
        if (said) {
            return;
        }
        said = true;
        std::fprintf(stderr, "orvane: bridge bytes travel %s\n", way.c_str());
        std::fflush(stderr);
    }
};

namespace {

// A memfd holding bytes, sealed against any change of size or content; -1 on failure.
int sealed_memfd(const SharedBytes& bytes) {
    // Without MFD_ALLOW_SEALING the seals added below would be refused.
    const int fd = ::memfd_create("orvane-chunk", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        return -1;
    }
    const std::uint8_t* at = bytes->data();
    std::size_t left = bytes->size();
    // A write may take only part: if 60000 of 100000 bytes go, at moves on by 60000 and the loop
    // runs again for the other 40000. An interrupted write is retried, while a result of zero
    // counts as failure so that the loop cannot spin.
    while (left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            ::close(fd);
            return -1;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    // The file offset now stands at the end and is shared with passed descriptors, so a reader
    // must map the file or seek first.
    return fd;
}

// What one send leaves for its reply: allocated in send, and freed by on_reply, which takes it
// back into a unique_ptr.
struct InFlight {
    std::shared_ptr<ChunkCourier::State> state;
    std::uint64_t id;
    ChunkCourier::Delivered done;
};

void on_reply(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<InFlight> flight(static_cast<InFlight*>(data));
    GError* error = nullptr;
    WebKitUserMessage* reply =
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
    bool delivered = false;
    if (reply != nullptr) {
        // The parameters belong to the reply message, so they are read before it is released, and
        // their type is checked before they are unpacked.
        GVariant* parameters = webkit_user_message_get_parameters(reply);
        if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
            gboolean held = FALSE;
            g_variant_get(parameters, "(b)", &held);
            delivered = held == TRUE;
        }
        g_object_unref(reply);
    }
    ChunkCourier::State& state = *flight->state;
    if (error != nullptr) {
        // No handler in the web process: the extension did not load there.
        if (g_error_matches(error, WEBKIT_USER_MESSAGE_ERROR,
                            WEBKIT_USER_MESSAGE_UNHANDLED_MESSAGE)) {
            // Later answers then skip the courier. Any other error costs only this answer its
            // binary way.
            state.enabled = false;
            state.say("as base64 text: the web-process extension " + state.extension.location +
                      " did not load");
        }
        g_error_free(error);
    }
    if (delivered) {
        state.say("as binary through the web-process extension " + state.extension.location);
    }
    // Reached on every path, so the caller always hears back and can fall back to base64 when the
    // chunk is empty.
    flight->done(delivered ? std::optional<std::uint64_t>(flight->id) : std::nullopt);
}

} // namespace

ChunkCourier::ChunkCourier(WebKitWebView* view, BridgeExtension extension)
    : m_view(view), m_state(std::make_shared<State>()) {
    m_state->enabled = extension.loaded;
    m_state->extension = std::move(extension);
    // Answers may still come once the window is gone; they then take the text way.
    g_object_add_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
}

// If the view still lives, GLib must forget the address of m_view, or it would later write null
// into freed memory. If the view went first, m_view is already null.
ChunkCourier::~ChunkCourier() {
    if (m_view != nullptr) {
        g_object_remove_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&m_view));
    }
}

bool ChunkCourier::available() const {
    if (!m_state->enabled) {
        m_state->say("as base64 text: no web-process extension (looked at " +
                     m_state->extension.location + ")");
    }
    return m_state->enabled;
}

// With the view gone or no memory file, done runs before this returns; otherwise it runs later
// from on_reply.
void ChunkCourier::send(const SharedBytes& bytes, Delivered done) {
    int fd = m_view != nullptr ? sealed_memfd(bytes) : -1;
    if (fd < 0) {
        done(std::nullopt);
        return;
    }
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1); // takes the descriptor
    // Counted up before use, so the first chunk is 1.
    const std::uint64_t id = ++m_state->next_id;
    WebKitUserMessage* message =
        webkit_user_message_new_with_fd_list(kChunkMessage, g_variant_new("(t)", id), fds);
    g_object_unref(fds);
    // The message is floating: sending consumes it, and with it the descriptor.
    webkit_web_view_send_message_to_page(m_view, message, nullptr, on_reply,
                                         new InFlight{m_state, id, std::move(done)});
}

} // namespace orvane
