#pragma once
// The JSON text of a bridge answer as a string value of the reply's JavaScript context.
// Main thread only.
#include "gobject_ptr.h"

#include <jsc/jsc.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

using SharedBytes = std::shared_ptr<std::vector<std::uint8_t>>;

// The JSON text of bytes (a quoted base64 string), made by the engine from an array
// buffer over the bytes themselves (no copy); the engine lets go of the bytes before this
// returns. Empty when the engine cannot (no Uint8Array.prototype.toBase64).
GObjectPtr<JSCValue> engine_json_text(JSCContext* context, const SharedBytes& bytes);

// The answer's JSON text; bytes (a binary value) become a base64 string.
GObjectPtr<JSCValue> answer_json_text(JSCContext* context, nlohmann::json value);

} // namespace orvane
