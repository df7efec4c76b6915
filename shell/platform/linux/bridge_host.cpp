/*
 * Receives the page's calls from WebKit's script-message signal and settles each one's reply, now
 * or later. A message goes from on_message to handle, which has it decoded under the router's
 * grant check and then dispatches it with a callback that owns a PendingReply. When the result
 * arrives, PendingReply chooses how it crosses: plain JSON text, base64, or a chunk sent ahead
 * through the courier. The router may therefore keep the callback after handle has returned, since
 * the reply, its context and the courier stay alive with it.
 */
#include "bridge_host.h"

#include "bridge_answer.h"
#include "core/bridge_codec.h"
#include "gobject_ptr.h"
#include "injected_scripts.h"

#include <glib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvane {
namespace {

// A pending answer: the reply object and the JavaScript context its value is built in.
// Shared by copies of the Reply callback; answered at most once, and with an error when
// the last copy goes away unanswered, so the page's promise always settles. Large bytes
// go to the relay through the courier first; the answer then names them, or, when they
// could not go that way, carries them as base64.
class PendingReply : public std::enable_shared_from_this<PendingReply> {
  public:
    // Takes its own references to the reply and the context, because the answer may come after the
    // signal handler has returned.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context,
                 std::shared_ptr<ChunkCourier> courier)
        : m_reply(webkit_script_message_reply_ref(reply)),
          m_context(GObjectPtr<JSCContext>::ref(context)), m_courier(std::move(courier)) {}
    ~PendingReply() {
        if (!m_answered) {
            webkit_script_message_reply_return_error_message(m_reply,
                                                             "the call was dropped unanswered");
        }
        webkit_script_message_reply_unref(m_reply);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(Result<nlohmann::json> result) {
        if (m_answered) {
            return;
        }
        // Set before the value is built, so a second call returns at once even while the courier
        // is still carrying the first one's bytes.
        m_answered = true;
        if (!result) {
            webkit_script_message_reply_return_error_message(m_reply,
                                                             result.error().message.c_str());
            return;
        }
        nlohmann::json value = std::move(result).value();
        // A value without bytes is left as it was, so it can still be moved into answer_value
        // below.
        std::optional<BytesParts> parts = split_bytes(value);
        if (!parts) {
            return_value(answer_value(m_context.get(), std::move(value)));
            return;
        }
        // 65536 bytes still go as marked text; 65537 go to the courier if it is available. The
        // size is tested first, so available(), which may print its notice, is asked only for
        // large answers.
        if (parts->bytes->size() <= kSmallBytes || !m_courier->available()) {
            return_value(bytes_answer(m_context.get(), *parts));
            return;
        }
        // A separate reference, because parts is moved into the callback within the same call and
        // its bytes member could already be empty when the first argument is read.
        const SharedBytes bytes = parts->bytes;
        // The callback holds this object, so the reply stays open until the courier reports. It
        // may also run before send returns, when the bytes could not be sent at all.
        m_courier->send(bytes, [self = shared_from_this(),
                                parts = std::move(*parts)](std::optional<std::uint64_t> chunk) {
            self->return_value(chunk ? chunk_answer(self->m_context.get(), *chunk, parts)
                                     : bytes_answer(self->m_context.get(), parts));
        });
    }

  private:
    void return_value(const GObjectPtr<JSCValue>& value) {
        webkit_script_message_reply_return_value(m_reply, value.get());
    }

    WebKitScriptMessageReply* m_reply;
    GObjectPtr<JSCContext> m_context;
    std::shared_ptr<ChunkCourier> m_courier;
    bool m_answered = false;
};

// Gives empty text both for an empty string and for a value that is not a string; handle tells the
// two apart.
std::string message_text(JSCValue* message) {
    if (!jsc_value_is_string(message)) {
        return {};
    }
    char* text = jsc_value_to_string(message);
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

} // namespace

BridgeHost::BridgeHost(WebKitUserContentManager* manager, WebKitWebView* view,
                       std::string window_label, const BridgeRouter& router,
                       BridgeExtension extension)
    : m_manager(manager), m_window_label(std::move(window_label)), m_router(router),
      m_courier(std::make_shared<ChunkCourier>(view, std::move(extension))) {
    // Throwing here leaves no signal connected, and the destructor will not run for the unfinished
    // object.
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            manager, kBridgeHandler, kBridgeWorld)) {
        throw std::runtime_error("the command bridge's message handler cannot be registered");
    }
    // The detail after the two colons limits the signal to messages for this handler's name.
    const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
    m_signal = g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);
}

BridgeHost::~BridgeHost() {
    // The signal carries a raw pointer to this object, so it must be disconnected before the
    // object goes.
    g_signal_handler_disconnect(m_manager, m_signal);
    webkit_user_content_manager_unregister_script_message_handler_in_world(
        m_manager, kBridgeHandler, kBridgeWorld);
}

gboolean BridgeHost::on_message(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer self) {
    // The boundary of every bridge call: nothing may escape into WebKit's C code.
    try {
        static_cast<BridgeHost*>(self)->handle(message, reply);
    } catch (const std::exception& e) {
        webkit_script_message_reply_return_error_message(reply, e.what());
    } catch (...) {
        webkit_script_message_reply_return_error_message(reply, "bridge call failed");
    }
    return TRUE;
}

void BridgeHost::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
    const std::string text = message_text(message);
    if (text.empty() && !jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply, "bridge message must be text");
        return;
    }
    // The grant judges the calling frame and the operation before the arguments are built.
    const auto admit = [this](std::string_view frame_url, bool is_top_frame, std::string_view op) {
        return m_router.admit(CallContext{m_window_label, std::string(frame_url), is_top_frame},
                              op);
    };
    Result<BridgeCall> call = decode_bridge_message(text, admit);
    if (!call) {
        webkit_script_message_reply_return_error_message(reply, call.error().message.c_str());
        return;
    }
    // Up to here errors are answered on reply directly; from here the pending object answers, and
    // if the router drops the callback uncalled, its destructor sends the error.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message), m_courier);
    CallContext context{m_window_label, call.value().frame_url, call.value().is_top_frame};
    m_router.dispatch(
        context, call.value().op, call.value().args,
        [pending](Result<nlohmann::json> result) { pending->answer(std::move(result)); });
}

} // namespace orvane
