#pragma once
// A bridge answer as a value of the reply's JavaScript context. Main thread only.
//
// WebKit's script-message reply carries strings, numbers, arrays and plain objects, but not
// array buffers or typed arrays (they arrive as empty or index-keyed objects), so bytes
// cross it as base64 text and the relay turns them into an array buffer for the page.
#include "gobject_ptr.h"

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

using SharedBytes = std::shared_ptr<std::vector<std::uint8_t>>;

// {bytes: "<base64>"} plus, when json is given, {json: json, field: field}, made by the
// engine from an array buffer over the bytes themselves (no copy); the engine lets go of
// the bytes before this returns. Empty when the engine cannot (no
// Uint8Array.prototype.toBase64).
GObjectPtr<JSCValue> engine_bytes_answer(JSCContext* context, const SharedBytes& bytes,
                                         const std::string* json = nullptr,
                                         const std::string* field = nullptr);

// The answer: the value's JSON text as a string when it holds no bytes. When it is bytes
// (a binary value), {bytes: "<base64>"}; when it is an object with one member of bytes,
// {json: "<JSON text of the other members>", bytes: "<base64>", field: "<that member>"}.
GObjectPtr<JSCValue> answer_value(JSCContext* context, nlohmann::json value);

} // namespace orvane
