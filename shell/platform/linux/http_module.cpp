#include "http_module.h"

#include "shipped_files.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace orvane {
namespace {

MakeHttpService load_entry() {
    std::string looked;
    for (const auto& path : shipped_file_candidates(kHttpModuleFile)) {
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
