#pragma once
// The wire form of the command bridge (see BRIDGE.md): decoding the relay's messages and
// encoding answers. Pure functions; any thread.
#include "result.h"
#include "service.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Larger messages are refused before parsing. Bodies travel as base64, so this admits
// request bodies of about 24 MiB.
inline constexpr std::size_t kMaxBridgeMessageBytes = 32u * 1024u * 1024u;
inline constexpr std::size_t kMaxOperationNameBytes = 128;
// Arrays and objects nest at most this deep in a call, its own object included. Copying
// and destroying a JSON value recurse once per level, so deeper calls are refused before
// they are parsed; no real call comes near it.
inline constexpr std::size_t kMaxBridgeNesting = 64;

struct BridgeCall {
    std::string frame_url;
    bool is_top_frame = false;
    std::string op;
    nlohmann::json args; // always an object
};

// Decides whether a caller may make a call at all, from the calling frame and the operation
// alone; empty admits, an error refuses.
using BridgeAdmission = std::function<std::optional<Error>(std::string_view frame_url,
                                                           bool is_top_frame, std::string_view op)>;

// Decodes the relay's envelope {"frameUrl", "isTopFrame", "call"}, where "call" is the
// page's JSON text {"id", "op", "args"}. Every malformed input yields an error text.
//
// With admit, the caller and the operation are judged before the arguments are built: a
// refused call (its operation named before its arguments, as the interface sends them)
// never has its argument tree decoded, and the refusal is the result.
Result<BridgeCall> decode_bridge_message(std::string_view text,
                                         std::size_t max_bytes = kMaxBridgeMessageBytes);
Result<BridgeCall> decode_bridge_message(std::string_view text, const BridgeAdmission& admit,
                                         std::size_t max_bytes = kMaxBridgeMessageBytes);

// JSON text of an answer value; invalid UTF-8 in strings is replaced, never thrown on.
// Bytes (nlohmann's binary values) are written as base64 strings: that is how bytes
// travel over the bridge.
std::string encode_bridge_value(const nlohmann::json& value);

// Appends the JSON text of a string to out. Plain ASCII without characters that need
// escaping (base64, most names and URLs) is copied as it is; anything else goes through
// the JSON library's escaping.
void append_json_string(std::string& out, std::string_view text);

} // namespace orvane
