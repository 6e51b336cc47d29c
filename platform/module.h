// Loading a shared library and finding its exports (dlopen / dlsym).
#pragma once

#include <memory>
#include <string>

namespace platform {

class Module {
public:
    // The library at `path` (a bare name searches the usual library path); null on failure
    // with the loader's message in `error`.
    static std::unique_ptr<Module> open(const std::string& path, std::string* error);
    // The library `name` only when the process has already loaded it (matched by path or
    // soname); never loads anything. Null when it is not loaded.
    static std::unique_ptr<Module> findLoaded(const std::string& name);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void* symbol(const char* name) const;

private:
    explicit Module(void* handle) : handle(handle) {}
    void* handle;
};

// Full file name of the loaded library that holds `address`; empty when none does.
std::string modulePathOf(const void* address);

}  // namespace platform
