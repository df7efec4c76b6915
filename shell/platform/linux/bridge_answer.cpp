#include "bridge_answer.h"

#include "core/base64.h"
#include "core/bridge_codec.h"

#include <string>
#include <utility>

namespace orvane {
namespace {

// Turns Uint8Array bytes into the JSON text of their base64 string. JavaScriptCore's
// encoder is vectorised and yields the engine's own one-byte string, where encoding in
// C++ and handing the text over would cost a pass through the JSON library and a UTF-8
// conversion of megabytes. The buffer is then detached, which hands the chunk's bytes
// back at once instead of whenever the engine next collects garbage.
constexpr const char* kBytesToJsonText = "(bytes) => { const text = '\"' + bytes.toBase64() + '\"';"
                                         " try { bytes.buffer.transfer(0); } catch {}"
                                         " return text; }";

// The encoder function, compiled once per context and reused by every chunk of a body.
// One slot: the function holds its context alive, so keeping it on the context would tie
// the two together for ever, while WebKit replaces its messaging context after a pause;
// a new context replaces the slot and lets the old one go. Main thread only.
JSCValue* bytes_encoder(JSCContext* context) {
    struct Slot {
        GObjectPtr<JSCContext> context; // held, so its address cannot come back as another's
        GObjectPtr<JSCValue> encode;
    };
    static auto* slot = new Slot; // never destroyed: no JavaScript at exit
    if (slot->encode && slot->context.get() == context) {
        return slot->encode.get();
    }
    *slot = Slot{};
    GObjectPtr<JSCValue> encode(jsc_context_evaluate(context, kBytesToJsonText, -1));
    if (!encode || !jsc_value_is_function(encode.get())) {
        return nullptr;
    }
    *slot = Slot{GObjectPtr<JSCContext>::ref(context), std::move(encode)};
    return slot->encode.get();
}

} // namespace

GObjectPtr<JSCValue> engine_json_text(JSCContext* context, const SharedBytes& bytes) {
    // The buffer keeps its own reference to the bytes until the engine lets it go.
    auto* keep = new SharedBytes(bytes);
    GObjectPtr<JSCValue> buffer(jsc_value_new_array_buffer(
        context, bytes->data(), bytes->size(),
        [](gpointer data) { delete static_cast<SharedBytes*>(data); }, keep));
    GObjectPtr<JSCValue> text;
    if (buffer) {
        GObjectPtr<JSCValue> array(
            jsc_value_new_typed_array_with_buffer(buffer.get(), JSC_TYPED_ARRAY_UINT8, 0, -1));
        JSCValue* encode = bytes_encoder(context);
        if (array && encode) {
            text = GObjectPtr<JSCValue>(
                jsc_value_function_call(encode, JSC_TYPE_VALUE, array.get(), G_TYPE_NONE));
        }
    }
    if (jsc_context_get_exception(context) != nullptr) {
        jsc_context_clear_exception(context);
        return {};
    }
    if (!text || !jsc_value_is_string(text.get())) {
        return {};
    }
    return text;
}

GObjectPtr<JSCValue> answer_json_text(JSCContext* context, nlohmann::json value) {
    if (value.is_binary()) {
        // A body chunk: megabytes that the engine encodes faster than the codec.
        const auto bytes =
            std::make_shared<std::vector<std::uint8_t>>(std::move(value.get_binary()));
        if (!bytes->empty()) { // an empty buffer has no data pointer to lend
            if (auto text = engine_json_text(context, bytes)) {
                return text;
            }
        }
        // No engine encoder: base64 straight from the bytes, whose text is the JSON string.
        std::string text;
        text.reserve((bytes->size() + 2) / 3 * 4 + 2);
        text += '"';
        text += base64_encode(bytes->data(), bytes->size());
        text += '"';
        return GObjectPtr<JSCValue>(jsc_value_new_string(context, text.c_str()));
    }
    const std::string text = encode_bridge_value(value);
    return GObjectPtr<JSCValue>(jsc_value_new_string(context, text.c_str()));
}

} // namespace orvane
