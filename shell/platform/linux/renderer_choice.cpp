/*
 * Sets WEBKIT_DISABLE_DMABUF_RENDERER to 1 when /dev/dri lists no entry whose name starts with
 * renderD, and leaves a value already in the environment alone.
 */
#include "renderer_choice.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvane {

namespace {

bool has_gpu_render_node() {
    std::error_code error;
    // With the error_code overload, a folder that cannot be opened gives an empty range, which
    // counts as no node.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    }
    return false;
}

} // namespace

void choose_web_view_renderer() {
    if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER") != nullptr)
        return;
    if (!has_gpu_render_node())
        ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

} // namespace orvane
