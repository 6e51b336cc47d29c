// The services of the host's engine library (libVAE.so) and extension library
// (libQuextra.so) that the adapter uses. Both are looked up only among the libraries the
// process has already loaded: in a process that is not the host (a VST host scanning a
// folder, ldd, a test) they are absent and every call answers "not there".
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "adapter/framework/host_interface.h"

namespace engine {

constexpr const char* kEngineLibrary = "libVAE.so";
constexpr const char* kExtensionLibrary = "libQuextra.so";

// Whether the engine library is loaded in this process.
bool EngineLoaded();
// Calls the engine's SetPlugInOpenAndCloseProcs; false when the engine or the function is
// missing.
bool SetPlugInOpenAndCloseProcs(TessPlugInOpenProc open, TessPlugInCloseProc close);
// The engine's gestalt answer for `selector`; 0 when it has none.
std::int32_t Gestalt(std::int32_t selector);
// The engine's maximum real-time quantum; 0 when the engine cannot tell.
std::int32_t MaximumKELMQuantum();
// Registers / unregisters the plug-in's resource file with the extension library.
bool RegisterResourceFile(const std::string& path);
void UnregisterResourceFile(const std::string& path);
// The native window (an X11 window id) of a host view port; 0 when there is none.
unsigned long NativeWindow(const void* port);

}  // namespace engine
