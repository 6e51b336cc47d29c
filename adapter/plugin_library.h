// The library's life in the host: initialisation (reference counted) registers the resource
// file and creates the process group; termination undoes both. Main thread.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
// Creates the process group and its effect types: 0, -7003 (no memory), the code of a
// framework error, or -7401.
std::int16_t NewPlugInGroup(std::int32_t ignored);
std::int32_t InitializePlugIn();
std::int32_t TerminatePlugIn();
}

// The resource file registered at initialisation ("<module>.rsr"); empty before.
std::string RegisteredResourcePath();
