#pragma once
// How the web view hands its frames to the window, chosen once before GTK and WebKit start.

namespace orvane {

// Without a GPU render node every frame is drawn on the CPU, and WebKit's DMA-BUF path then
// copies each one through a software GL twice: an animation of a few pixels costs a whole
// core. Shared-memory frames draw only what changed. A choice in the environment (the
// variable set either way) is left as it is. Call before any thread starts.
void choose_web_view_renderer();

} // namespace orvane
