/*
 * Wraps the dynamic loader: open and findLoaded turn a dlopen handle into an owned Module, symbol
 * looks up exports through it, and the destructor closes the handle; modulePathOf asks dladdr
 * which loaded file holds an address.
 */
#include "platform/module.h"

#include <dlfcn.h>

namespace platform {

std::unique_ptr<Module> Module::open(const std::string& path, std::string* error) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error != nullptr) {
            const char* message = ::dlerror();
            *error = message != nullptr ? message : "cannot load " + path;
        }
        return nullptr;
    }
    return std::unique_ptr<Module>(new Module(handle));
}

std::unique_ptr<Module> Module::findLoaded(const std::string& name) {
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    // A failed RTLD_NOLOAD lookup still leaves a loader error pending; reading it here clears it,
    // so a later dlerror call does not report this one.
    if (handle == nullptr) {
        ::dlerror();
        return nullptr;
    }
    return std::unique_ptr<Module>(new Module(handle));
}

Module::~Module() {
    if (handle != nullptr) ::dlclose(handle);
}

std::string modulePathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

void* Module::symbol(const char* name) const { return ::dlsym(handle, name); }

}  // namespace platform
