/*
 * Each service finds its library among the modules already loaded, resolves one named function,
 * and calls it, all on every call. Nothing is cached between calls. lookUp stores the module in
 * the caller's local holder, so the module object outlives the call through the resolved pointer
 * and is released when the service returns. A missing library or function yields the neutral
 * answer: false, 0, or nothing done.
 */
#include "adapter/engine_services.h"

#include "platform/module.h"

namespace engine {
namespace {

// Returns null at once when the library is not loaded; otherwise the symbol's address is cast to
// the requested function type.
template <typename Function>
Function lookUp(const char* library, const char* name, std::unique_ptr<platform::Module>* held) {
    *held = platform::Module::findLoaded(library);
    if (*held == nullptr) return nullptr;
    return reinterpret_cast<Function>((*held)->symbol(name));
}

}  // namespace

bool EngineLoaded() { return platform::Module::findLoaded(kEngineLibrary) != nullptr; }

bool SetPlugInOpenAndCloseProcs(TessPlugInOpenProc open, TessPlugInCloseProc close) {
    std::unique_ptr<platform::Module> engine;
    using Proc = void (*)(TessPlugInOpenProc, TessPlugInCloseProc);
    const auto set = lookUp<Proc>(kEngineLibrary, "SetPlugInOpenAndCloseProcs", &engine);
    if (set == nullptr) return false;
    set(open, close);
    return true;
}

std::int32_t Gestalt(std::int32_t selector) {
    std::unique_ptr<platform::Module> engine;
    using Proc = std::int32_t (*)(std::int32_t, std::int32_t*);
    const auto gestalt = lookUp<Proc>(kEngineLibrary, "FicGestalt", &engine);
    std::int32_t answer = 0;
    // A nonzero status from the engine counts as no answer. The result is then 0, which looks the
    // same as a real answer of 0.
    if (gestalt == nullptr || gestalt(selector, &answer) != 0) return 0;
    return answer;
}

std::int32_t MaximumKELMQuantum() {
    std::unique_ptr<platform::Module> engine;
    using Proc = std::int32_t (*)();
    const auto quantum = lookUp<Proc>(kEngineLibrary, "FicGetMaximumKELMQuantum", &engine);
    return quantum != nullptr ? quantum() : 0;
}

bool RegisterResourceFile(const std::string& path) {
    std::unique_ptr<platform::Module> extension;
    using Proc = std::int32_t (*)(const char*);
    const auto add = lookUp<Proc>(kExtensionLibrary, "QuextraRegisterResourceFile", &extension);
    // Succeeds only when the library reports status 0.
    return add != nullptr && add(path.c_str()) == 0;
}

void UnregisterResourceFile(const std::string& path) {
    std::unique_ptr<platform::Module> extension;
    using Proc = void (*)(const char*);
    const auto remove =
        lookUp<Proc>(kExtensionLibrary, "QuextraUnregisterResourceFile", &extension);
    if (remove != nullptr) remove(path.c_str());
}

unsigned long NativeWindow(const void* port) {
    // A null port returns 0 before any library lookup.
    if (port == nullptr) return 0;
    std::unique_ptr<platform::Module> extension;
    using Proc = unsigned long (*)(const void*);
    const auto native = lookUp<Proc>(kExtensionLibrary, "QuextraGetNativeWindow", &extension);
    return native != nullptr ? native(port) : 0;
}

}  // namespace engine
