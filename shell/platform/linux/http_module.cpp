#include "http_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// Where an installation keeps the module, relative to its prefix (the folder above the
// executable's): resolved from the executable, so a package unpacked anywhere finds it.
#ifndef ORVANE_HTTP_MODULE_RELDIR
#define ORVANE_HTTP_MODULE_RELDIR "lib/orvane"
#endif

namespace orvane {
namespace {

std::vector<std::filesystem::path> module_candidates() {
    std::vector<std::filesystem::path> out;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto folder = executable.parent_path();
        out.push_back(folder / kHttpModuleFile); // the build tree
        out.push_back(folder.parent_path() / ORVANE_HTTP_MODULE_RELDIR / kHttpModuleFile);
    }
    return out;
}

MakeHttpService load_entry() {
    std::string looked;
    for (const auto& path : module_candidates()) {
        if (::access(path.c_str(), R_OK) != 0) {
            looked += (looked.empty() ? "" : ", ") + path.string();
            continue;
        }
        // Kept loaded for the life of the process: the service's code lives there.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = ::dlerror();
            throw std::runtime_error("cannot load " + path.string() + ": " +
                                     (why ? why : "unknown error"));
        }
        void* entry = ::dlsym(module, kHttpModuleEntry);
        if (entry == nullptr) {
            throw std::runtime_error(path.string() + " has no " + kHttpModuleEntry);
        }
        return reinterpret_cast<MakeHttpService>(entry);
    }
    throw std::runtime_error(std::string("no ") + kHttpModuleFile + " (looked at " + looked + ")");
}

} // namespace

std::unique_ptr<Service> load_http_service(const net::HttpServiceConfig& config,
                                           Dispatcher& dispatcher) {
    return load_entry()(config, dispatcher);
}

} // namespace orvane
