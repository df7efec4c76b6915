#pragma once
// A bridge answer as a string of the reply's JavaScript context. Main thread only.
//
// WebKit's script-message reply carries strings, numbers, arrays and plain objects, but not
// array buffers or typed arrays (they arrive as empty or index-keyed objects), so bytes
// cross it as base64 text and the relay turns them into an array buffer for the page.
// A string crosses faster than an object, so small bytes come in one text with the rest:
//   U+0001 <field> U+0001 <JSON text of the value without the bytes> U+0001 <base64>
// with field and JSON text empty when the bytes are the whole value. U+0001 appears in
// neither (the JSON text escapes control characters; base64 and member names have none),
// and no JSON text begins with it. Bytes above kSmallBytes come as the object
// {bytes: <base64>, field, json}, which spares joining megabytes of text to the head.
// Bytes the web-process extension has already handed to the relay come as the object
// {chunk: <its id>, field, json} (see chunk_courier.h).
#include "gobject_ptr.h"

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

using SharedBytes = std::shared_ptr<std::vector<std::uint8_t>>;

// The marker that opens and separates the parts of an answer that carries bytes.
inline constexpr char kBytesMark = '\x01';
// The most bytes that come in the marked text.
inline constexpr std::size_t kSmallBytes = 64u * 1024u;

// The text or object above for bytes (with field and the JSON text of the rest), its
// base64 made by the engine from an array buffer over the bytes themselves (no copy); the
// engine lets go of the bytes before this returns. Empty when the engine cannot (no
// Uint8Array.prototype.toBase64).
GObjectPtr<JSCValue> engine_bytes_answer(JSCContext* context, const SharedBytes& bytes,
                                         const std::string& field = {},
                                         const std::string& json = {});

// An answer's bytes apart from the rest: field names the member they came from (empty when
// they were the whole value) and json is the JSON text of the value without them.
struct BytesParts {
    SharedBytes bytes;
    std::string field;
    std::string json;
};

// The bytes of value when it is bytes (a binary value) or an object with one member of
// bytes; empty for any other value, which is left as it is.
std::optional<BytesParts> split_bytes(nlohmann::json& value);

// The text or object above that carries parts' bytes as base64.
GObjectPtr<JSCValue> bytes_answer(JSCContext* context, const BytesParts& parts);

// The object that names a chunk the relay already holds, for parts' bytes.
GObjectPtr<JSCValue> chunk_answer(JSCContext* context, std::uint64_t chunk,
                                  const BytesParts& parts);

// The answer: the value's JSON text when it holds no bytes; the text or object above when
// it is bytes (a binary value) or an object with one member of bytes.
GObjectPtr<JSCValue> answer_value(JSCContext* context, nlohmann::json value);

} // namespace orvane
