/*
 * Keeps the library's single process group and the registration of its resource file.
 * InitializePlugIn counts its callers and does the work only on the first call. TerminatePlugIn
 * undoes it only when the count drops back to zero and that first call succeeded. NewPlugInGroup
 * turns every exception into a status code, so none reaches the host.
 */
#include "adapter/plugin_library.h"

#include <memory>
#include <new>

#include "adapter/engine_services.h"
#include "adapter/framework/vae_error.h"
#include "adapter/wrapper_process_group.h"
#include "platform/module.h"

namespace {

std::unique_ptr<CWrapperProcessGroup> processGroup;
int referenceCount = 0;
bool initialised = false;
std::string resourcePath;

void destroyGroup() {
    // The group is unset before it is destroyed, so the registered pointer never refers to a freed
    // object.
    SetPlugInGroup(nullptr);
    processGroup.reset();
}

}  // namespace

std::string RegisteredResourcePath() { return resourcePath; }

std::int16_t NewPlugInGroup(std::int32_t ignored) {
    (void)ignored;
    try {
        processGroup.reset(new (std::nothrow) CWrapperProcessGroup());
        if (processGroup == nullptr) return kTessOutOfMemory;
        SetPlugInGroup(processGroup.get());
        processGroup->CreateEffectTypes();
        return kTessNoError;
    } catch (const CVAEError& error) {
        destroyGroup();
        return static_cast<std::int16_t>(error.GetCode());
    } catch (...) {
        destroyGroup();
        return static_cast<std::int16_t>(kTessFailed);
    }
}

std::int32_t InitializePlugIn() {
    // The count rises even when the first call fails, so each call is balanced by one
    // TerminatePlugIn.
    if (referenceCount++ > 0) return 0;
    // The path is derived from the module that contains this function, as "<module>.rsr".
    resourcePath = platform::modulePathOf(reinterpret_cast<const void*>(&InitializePlugIn));
    resourcePath += ".rsr";
    engine::RegisterResourceFile(resourcePath);
    const std::int16_t status = NewPlugInGroup(0);
    initialised = status == 0;
    if (!initialised) {
        destroyGroup();
        engine::UnregisterResourceFile(resourcePath);
        resourcePath.clear();
    }
    return status;
}

std::int32_t TerminatePlugIn() {
    if (referenceCount <= 0) return 0;
    if (--referenceCount == 0 && initialised) {
        destroyGroup();
        engine::UnregisterResourceFile(resourcePath);
        resourcePath.clear();
        initialised = false;
    }
    return 0;
}
