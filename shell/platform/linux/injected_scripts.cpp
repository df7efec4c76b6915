/*
 * Unpacks the embedded scripts, completes them as text and registers them with the content
 * manager, the relay first and the page scripts after it in array order. The settings object is
 * written into its script as JSON, and the scripts that call the shell are wrapped together with
 * the caller's source. One allow list, built from the local origins, limits them all.
 */
#include "injected_scripts.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {
namespace {

// The table's keys begin with a slash: "relay.js" is looked up as "/relay.js". A missing file and
// a failed decompression both throw.
std::string script_text(const AssetTable& scripts, std::string_view name) {
    const EmbeddedFile* file = scripts.find("/" + std::string(name));
    if (file == nullptr) {
        throw std::runtime_error("injected script missing: " + std::string(name));
    }
    Result<std::string> text = decompress(*file);
    if (!text) {
        throw std::runtime_error(text.error().message);
    }
    return std::move(text.value());
}

// Each page-world script gets its own scope with its own bridge caller.
std::string with_shell_call(const std::string& caller, const std::string& body) {
    // The directive has to stay the first statement of the function, or strict mode would not
    // apply.
    return "(() => {\n'use strict';\n" + caller + "\n" + body + "\n})();\n";
}

std::string shell_info_script(const AssetTable& scripts, const ShellConfig& config) {
    std::string text = script_text(scripts, "shell-info.js");
    const std::string marker = "/*@shell-info*/ {}";
    // The marker includes the empty object after the comment, so the replacement swaps {} for
    // {"serviceOrigin":...,"version":...} and the script stays one valid expression.
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        throw std::runtime_error("shell-info.js has no settings marker");
    }
    const nlohmann::json info = {{"serviceOrigin", config.service_origin},
                                 {"version", config.version}};
    text.replace(at, marker.size(), info.dump());
    return text;
}

// The pointers refer to the strings in patterns, so the two must live and stay put together.
struct AllowList {
    std::vector<std::string> patterns;
    std::vector<const char*> pointers;
};

std::unique_ptr<AllowList> local_content_allow_list(const ShellConfig& config) {
    auto list = std::make_unique<AllowList>();
    for (const std::string& origin : config.local_origins) {
        list->patterns.push_back(origin + "/*");
    }
    // A second loop, because patterns may move its strings while it grows, which would leave
    // earlier pointers dangling.
    for (const std::string& pattern : list->patterns) {
        list->pointers.push_back(pattern.c_str());
    }
    // WebKit reads the list up to this null.
    list->pointers.push_back(nullptr);
    return list;
}

// The manager keeps a reference of its own, so the one from the script's creation is dropped here.
void add(WebKitUserContentManager* manager, WebKitUserScript* script) {
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

} // namespace

void add_injected_scripts(WebKitUserContentManager* manager, const AssetTable& scripts,
                          const ShellConfig& config) {
    // Held until the function ends, since allow_list points into it.
    const auto allow = local_content_allow_list(config);
    const char* const* allow_list = allow->pointers.data();

    // The relay runs in every frame of the shell's content so that a call from a frame is
    // refused with a text rather than left unanswered; the native side admits the top frame only.
    add(manager, webkit_user_script_new_for_world(script_text(scripts, "relay.js").c_str(),
                                                  WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                  kBridgeWorld, allow_list, nullptr));

    const std::string caller = script_text(scripts, "shell-call.js");
    const std::string page_scripts[] = {
        shell_info_script(scripts, config),
        with_shell_call(caller, script_text(scripts, "links.js")),
        with_shell_call(caller, script_text(scripts, "notification.js")),
    };
    for (const std::string& source : page_scripts) {
        add(manager, webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list,
                                            nullptr));
    }
}

} // namespace orvane
