// The four exports of wrapper.so and its load-time initialisation. Only this file is
// specific to the shared library; everything else is in the adapter's static library.
#include <cstdint>

#include "adapter/engine_services.h"
#include "adapter/framework/routine_table.h"
#include "adapter/plugin_library.h"

namespace {

bool openedByHost = false;
bool procsRegistered = false;

// Runs when the library is loaded. In the host the engine library is already there and takes
// our open and close routines; in any other process (a VST host scanning a folder, ldd) the
// engine is absent and nothing is registered or created.
__attribute__((constructor)) void attach() {
    if (!engine::EngineLoaded()) return;
    procsRegistered = engine::SetPlugInOpenAndCloseProcs(&InitializePlugIn, &TerminatePlugIn);
    if (!procsRegistered) InitializePlugIn();
}

__attribute__((destructor)) void detach() {
    if (!procsRegistered) TerminatePlugIn();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::int16_t NewPlugIn(std::int32_t ignored) {
    return NewPlugInGroup(ignored);
}

__attribute__((visibility("default"))) void _PI_GetRoutineDescriptor(std::int32_t selector,
                                                                     void** routine) {
    if (routine != nullptr) *routine = GetRoutine(selector);
}

__attribute__((visibility("default"))) std::int32_t WinPlugInOpen(std::int32_t version) {
    openedByHost = false;
    if (version != 73) return -1;
    openedByHost = true;
    return InitializePlugIn();
}

__attribute__((visibility("default"))) std::int32_t WinPlugInClose() {
    TerminatePlugIn();
    return 0;
}
}
