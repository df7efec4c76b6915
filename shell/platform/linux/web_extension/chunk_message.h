#pragma once
// What the shell and its web-process extension agree on to carry a bridge answer's bytes
// as binary: the shell writes them into a sealed memfd and sends the user message
// kChunkMessage to the page, parameters "(t)" (the chunk's id), the memfd as the only
// descriptor of its list. The extension reads it into an array buffer
// in the relay's world and calls the relay's kChunkReceiver(id, buffer) there; its reply,
// "(b)", says whether the relay has the chunk. The shell then answers the script message
// with {chunk: id, field, json}, which the relay matches to the buffer it holds.
// Included by both sides: no WebKit headers here.
#include <cstddef>

namespace orvane {

inline constexpr const char* kChunkMessage = "orvane-bridge.chunk";
// The relay's function in its isolated world that takes a chunk (page scripts cannot see it).
inline constexpr const char* kChunkReceiver = "orvaneBridgeChunk";
// The extension's file, in a folder of its own (WebKit loads every module of the folder).
inline constexpr const char* kWebExtensionFile = "orvane-bridge-extension.so";
inline constexpr const char* kWebExtensionFolder = "web-extensions";
// No chunk is larger (a body chunk is at most 4 MiB and its flag byte); a larger memfd is refused.
inline constexpr std::size_t kMaxChunkBytes = 64u * 1024u * 1024u;

} // namespace orvane
