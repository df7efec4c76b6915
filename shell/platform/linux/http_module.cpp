/*
 * Finds the module file, opens it, looks up its entry and calls that with the config and the
 * dispatcher. A step that fails throws with the path it concerns.
 */
#include "http_module.h"

#include "shipped_files.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvane {
namespace {

MakeHttpService load_entry() {
    const ShippedFile file = find_shipped_file(kHttpModuleFile);
    if (!file.path) {
        throw std::runtime_error(std::string("no ") + kHttpModuleFile + " (looked at " +
                                 file.looked + ")");
    }
    const std::filesystem::path& path = *file.path;
    // Kept loaded for the life of the process: the service's code lives there.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW binds the symbols at load, so an unresolved one shows up here and not in a later
    // call.
    if (module == nullptr) {
        // Reading dlerror clears it, so the text is fetched once and kept.
        const char* why = ::dlerror();
        throw std::runtime_error("cannot load " + path.string() + ": " +
                                 (why ? why : "unknown error"));
    }
    void* entry = ::dlsym(module, kHttpModuleEntry);
    if (entry == nullptr) {
        throw std::runtime_error(path.string() + " has no " + kHttpModuleEntry);
    }
    // The cast is unchecked: the module's entry must have exactly this signature.
    return reinterpret_cast<MakeHttpService>(entry);
}

} // namespace

std::unique_ptr<Service> load_http_service(const net::HttpServiceConfig& config,
                                           Dispatcher& dispatcher) {
    return load_entry()(config, dispatcher);
}

} // namespace orvane
