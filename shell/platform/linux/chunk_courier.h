#pragma once
// Carries a bridge answer's bytes to the relay as binary, through the shell's web-process
// extension: the bytes go into a sealed memfd that a user message hands to the page's web
// process, where the extension reads it into an array buffer in the relay's world.
// The extension's reply says whether the relay holds the chunk; only then does the shell
// answer the call, naming the chunk, so the relay never waits for bytes. User messages to a
// page come only from this process: a page script can send the extension nothing.
// Main thread only.
#include "bridge_answer.h"
#include "bridge_extension_loader.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class ChunkCourier {
  public:
    // The chunk's id once the relay holds it; empty when it could not be carried (the
    // caller then answers with base64 text).
    using Delivered = std::function<void(std::optional<std::uint64_t> chunk)>;

    // extension says whether the web context has the extension; view may go first.
    ChunkCourier(WebKitWebView* view, BridgeExtension extension);
    ~ChunkCourier();
    ChunkCourier(const ChunkCourier&) = delete;
    ChunkCourier& operator=(const ChunkCourier&) = delete;

    // Whether bytes should be tried this way: the extension was handed to the context and
    // has not turned out to be missing from the web process.
    bool available() const;
    // Sends bytes (not empty); done runs once, on the main thread.
    void send(const SharedBytes& bytes, Delivered done);

    struct State; // shared with the replies in flight

  private:
    WebKitWebView* m_view; // cleared when the view is finalised
    std::shared_ptr<State> m_state;
};

} // namespace orvane
