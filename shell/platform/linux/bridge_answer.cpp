#include "bridge_answer.h"

#include "core/base64.h"
#include "core/bridge_codec.h"

#include <optional>
#include <string>
#include <utility>

namespace orvane {
namespace {

// Encodes Uint8Array bytes as base64 with JavaScriptCore's vectorised encoder, which
// yields the engine's own one-byte string; encoding in C++ and handing the text over
// would cost a UTF-8 conversion of megabytes. Small bytes go in the marked text (a string
// crosses the reply faster than an object); large ones in an object, where the base64
// string needs no joining to the head (a copy of megabytes). The buffer is then detached,
// which hands the chunk's bytes back at once instead of whenever the engine next collects
// garbage.
constexpr const char* kBytesAnswer =
    "(bytes, head, field, json, small) => {"
    " const base64 = bytes.toBase64();"
    " try { bytes.buffer.transfer(0); } catch {}"
    " return small ? head + base64 : { bytes: base64, field, json }; }";

// The answer's text up to its base64.
std::string head_of(const std::string& field, const std::string& json) {
    std::string head;
    head.reserve(field.size() + json.size() + 3);
    head += kBytesMark;
    head += field;
    head += kBytesMark;
    head += json;
    head += kBytesMark;
    return head;
}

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
    GObjectPtr<JSCValue> encode(jsc_context_evaluate(context, kBytesAnswer, -1));
    if (!encode || !jsc_value_is_function(encode.get())) {
        return nullptr;
    }
    *slot = Slot{GObjectPtr<JSCContext>::ref(context), std::move(encode)};
    return slot->encode.get();
}

// The one member of an object that holds bytes, if any.
std::optional<std::string> bytes_member(const nlohmann::json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.value().is_binary()) {
            if (found) {
                return std::nullopt; // two: both go as base64 inside the JSON text
            }
            found = it.key();
        }
    }
    return found;
}

} // namespace

GObjectPtr<JSCValue> engine_bytes_answer(JSCContext* context, const SharedBytes& bytes,
                                         const std::string& field, const std::string& json) {
    // The buffer keeps its own reference to the bytes until the engine lets it go.
    auto* keep = new SharedBytes(bytes);
    GObjectPtr<JSCValue> buffer(jsc_value_new_array_buffer(
        context, bytes->data(), bytes->size(),
        [](gpointer data) { delete static_cast<SharedBytes*>(data); }, keep));
    GObjectPtr<JSCValue> answer;
    if (buffer) {
        GObjectPtr<JSCValue> array(
            jsc_value_new_typed_array_with_buffer(buffer.get(), JSC_TYPED_ARRAY_UINT8, 0, -1));
        JSCValue* encode = bytes_encoder(context);
        if (array && encode) {
            const std::string head = head_of(field, json);
            const gboolean small = bytes->size() <= kSmallBytes ? TRUE : FALSE;
            answer = GObjectPtr<JSCValue>(jsc_value_function_call(
                encode, JSC_TYPE_VALUE, array.get(), G_TYPE_STRING, head.c_str(), G_TYPE_STRING,
                field.c_str(), G_TYPE_STRING, json.c_str(), G_TYPE_BOOLEAN, small, G_TYPE_NONE));
        }
    }
    if (jsc_context_get_exception(context) != nullptr) {
        jsc_context_clear_exception(context);
        return {};
    }
    if (!answer || !(jsc_value_is_string(answer.get()) || jsc_value_is_object(answer.get()))) {
        return {};
    }
    return answer;
}

std::optional<BytesParts> split_bytes(nlohmann::json& value) {
    const auto shared = [](nlohmann::json::binary_t& binary) {
        return std::make_shared<std::vector<std::uint8_t>>(std::move(binary));
    };
    if (value.is_binary()) {
        // A body chunk.
        return BytesParts{shared(value.get_binary()), {}, {}};
    }
    if (const auto field = bytes_member(value)) {
        // A head with its first chunk: the head as JSON text, the chunk beside it.
        SharedBytes bytes = shared(value[*field].get_binary());
        value.erase(*field);
        return BytesParts{std::move(bytes), *field, encode_bridge_value(value)};
    }
    return std::nullopt;
}

GObjectPtr<JSCValue> bytes_answer(JSCContext* context, const BytesParts& parts) {
    // Megabytes that the engine encodes faster than the codec.
    if (!parts.bytes->empty()) { // an empty buffer has no data pointer to lend
        if (auto answer = engine_bytes_answer(context, parts.bytes, parts.field, parts.json)) {
            return answer;
        }
    }
    // Without the engine's encoder: base64 from the bytes in C++.
    const std::string text =
        head_of(parts.field, parts.json) + base64_encode(parts.bytes->data(), parts.bytes->size());
    return GObjectPtr<JSCValue>(jsc_value_new_string(context, text.c_str()));
}

GObjectPtr<JSCValue> chunk_answer(JSCContext* context, std::uint64_t chunk,
                                  const BytesParts& parts) {
    GObjectPtr<JSCValue> answer(jsc_value_new_object(context, nullptr, nullptr));
    GObjectPtr<JSCValue> id(jsc_value_new_number(context, static_cast<double>(chunk)));
    GObjectPtr<JSCValue> field(jsc_value_new_string(context, parts.field.c_str()));
    GObjectPtr<JSCValue> json(jsc_value_new_string(context, parts.json.c_str()));
    jsc_value_object_set_property(answer.get(), "chunk", id.get());
    jsc_value_object_set_property(answer.get(), "field", field.get());
    jsc_value_object_set_property(answer.get(), "json", json.get());
    return answer;
}

GObjectPtr<JSCValue> answer_value(JSCContext* context, nlohmann::json value) {
    if (auto parts = split_bytes(value)) {
        return bytes_answer(context, *parts);
    }
    const std::string text = encode_bridge_value(value);
    return GObjectPtr<JSCValue>(jsc_value_new_string(context, text.c_str()));
}

} // namespace orvane
