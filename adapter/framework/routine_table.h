// The routines the host reaches through `_PI_GetRoutineDescriptor`, by selector
// (host_interface.h). Each one catches every exception of the library and answers its status.
#pragma once

#include <cstdint>

// The routine for `selector`, or null for an unknown selector.
void* GetRoutine(std::int32_t selector);
