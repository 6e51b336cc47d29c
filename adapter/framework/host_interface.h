// The binary interface between the Tessarine host and a plug-in library built on our host
// framework: plain C records and the routines that `_PI_GetRoutineDescriptor` hands out by
// selector. The host simulator (host/tessarine) includes this header; nothing else of the
// framework crosses the library boundary.
//
// Threads: `kRoutineRender` and `kRoutineRenderBypassed` run on the host's engine (real-time)
// or offline renderer thread; every other routine on the host's main thread. Control values
// may be set from any control thread while rendering runs.
#pragma once

#include <cstdint>

extern "C" {

using TessStatus = std::int32_t;
using TessProcess = void*;

enum TessStatusCode : TessStatus {
    kTessNoError = 0,
    kTessNotHandled = -7000,
    kTessOutOfMemory = -7003,
    kTessFailed = -7401,
};

// Host interface version accepted by `WinPlugInOpen`.
constexpr std::int32_t kTessInterfaceVersion = 73;

// One audio connection: the host owns the samples. Before a render `frames` is what the host
// offers; afterwards it is what the process consumed (inputs) or produced (outputs).
struct TessConnection {
    float* samples;
    std::int32_t frames;
};

struct TessRenderIo {
    std::int32_t inputCount;  // 1 (mono) or 2
    TessConnection inputs[2];
    std::int32_t outputCount;
    TessConnection outputs[2];
    TessConnection* key;  // the selected key (side-chain) input; null when none is selected
};

enum TessTypeForm : std::int32_t { kTessFormOffline = 1, kTessFormRealTime = 3 };

struct TessGroupInfo {
    char productName[128];
    std::int32_t productVersion;
    char makerName[128];  // long name, newline, short name
    std::int32_t makerCode;
    std::int32_t propertyCount;
    std::int32_t properties[8];
    std::int32_t typeCount;
};

struct TessTypeInfo {
    char name[128];
    std::int32_t plugInCode;
    std::int32_t productCode;
    std::int32_t form;          // TessTypeForm
    std::int32_t typeConstant;  // the constant the type is built with
    std::int32_t category;
    std::int32_t inputFormat;  // stem formats; channel counts through tessStemChannels
    std::int32_t outputFormat;
    std::int32_t capabilityCount;
    std::int32_t capabilities[8];
};

enum TessControlKind : std::int32_t { kTessControlContinuous = 0, kTessControlOnOff = 1 };

struct TessControlInfo {
    std::int32_t number;  // from 1, in adding order
    char name[256];       // multi-line: long name first, shorter variants after, "\n" each
    std::int32_t kind;    // TessControlKind
    std::int32_t defaultValue;
    std::int32_t automatable;
    std::int32_t masterBypass;
    char kindName[32];  // for people: "on/off", "linear", "stepped", ...
};

// What the plug-in tells the host. `controlChanged` runs on whichever thread the change
// arises (an effect's editor: the user-interface thread); the host must not block in it.
struct TessHostCallbacks {
    void* context;
    void (*controlChanged)(void* context, TessProcess process, std::int32_t number,
                           std::int32_t value);
};

// The plug-in's view: its rectangle in the host's plug-in window, and mouse events there.
struct TessRect {
    std::int16_t top, left, bottom, right;
};
enum TessMouseKind : std::int32_t { kTessMouseDown = 1, kTessMouseUp = 2, kTessMouseMoved = 3 };
struct TessMouseEvent {
    std::int32_t kind;  // TessMouseKind
    std::int32_t h, v;  // position in the view
};

enum TessRoutineSelector : std::int32_t {
    kRoutineSetHostCallbacks = 1,  // void (const TessHostCallbacks*)
    kRoutineGetGroupInfo,          // TessStatus (TessGroupInfo*)
    kRoutineGetTypeInfo,           // TessStatus (int32 type index, TessTypeInfo*)
    kRoutineGetVersionText,        // TessStatus (char* length-prefixed text, int32 capacity)
    kRoutineGetSettingsBaseName,   // TessStatus (TessProcess or null, char* text, int32 capacity)
    kRoutineCreateProcess,         // TessStatus (int32 type index, double rate, TessProcess*)
    kRoutineDestroyProcess,        // void (TessProcess)
    kRoutineGetControlCount,       // int32 (TessProcess)
    kRoutineGetControlInfo,        // TessStatus (TessProcess, int32 number, TessControlInfo*)
    kRoutineGetControlValue,       // TessStatus (TessProcess, int32 number, int32* value)
    kRoutineSetControlValue,       // TessStatus (TessProcess, int32 number, int32 value)
    kRoutineGetControlText,        // TessStatus (TessProcess, int32 number, int32 value,
                                   //             char* text, int32 capacity)
    kRoutineGetControlUnit,        // TessStatus (TessProcess, int32 number, char*, int32)
    kRoutineRender,                // int32 frames out (TessProcess, TessRenderIo*)
    kRoutineRenderBypassed,        // int32 frames out (TessProcess, TessRenderIo*)
    kRoutineSampleRateChanged,     // TessStatus (TessProcess, double rate)
    kRoutineGetLatency,            // TessStatus (TessProcess, int32* frames)
    kRoutineOfflinePassStart,      // TessStatus (TessProcess)
    kRoutineOfflineInputNeed,      // int32 input frames (TessProcess, int32 output frames)
    kRoutineGetChunkTypeCount,     // int32 (TessProcess)
    kRoutineGetChunkType,          // TessStatus (TessProcess, int32 index, int32* code,
                                   //             char* name, int32 capacity)
    // Saved state. A chunk is a 56-byte header (total size first) and its payload.
    kRoutineGetChunkSize,  // TessStatus (TessProcess, int32 type, int32* total size)
    kRoutineGetChunk,      // TessStatus (TessProcess, int32 type, void* chunk, int32 capacity)
    kRoutineSetChunk,      // TessStatus (TessProcess, int32 type, const void* chunk, int32 size)
    // The view (user-interface thread). A view port comes from the extension library; null
    // when the view goes away.
    kRoutineSetViewPort,    // TessStatus (TessProcess, void* port)
    kRoutineGetViewRect,    // TessStatus (TessProcess, TessRect*)
    kRoutineRedrawView,     // TessStatus (TessProcess)
    kRoutineMouseEvent,     // TessStatus (TessProcess, const TessMouseEvent*)
    kRoutineIdle,           // int32 (TessProcess): periodic, always
    kRoutineViewIdle,       // int32 (TessProcess): periodic, only while a view port is set
    kRoutineSetViewOffset,  // TessStatus (TessProcess, int32 on): the view is shifted or not
    kRoutineSelectorEnd
};

using TessSetHostCallbacksRoutine = void (*)(const TessHostCallbacks*);
using TessGetGroupInfoRoutine = TessStatus (*)(TessGroupInfo*);
using TessGetTypeInfoRoutine = TessStatus (*)(std::int32_t, TessTypeInfo*);
using TessGetVersionTextRoutine = TessStatus (*)(char*, std::int32_t);
using TessGetSettingsBaseNameRoutine = TessStatus (*)(TessProcess, char*, std::int32_t);
using TessCreateProcessRoutine = TessStatus (*)(std::int32_t, double, TessProcess*);
using TessDestroyProcessRoutine = void (*)(TessProcess);
using TessGetControlCountRoutine = std::int32_t (*)(TessProcess);
using TessGetControlInfoRoutine = TessStatus (*)(TessProcess, std::int32_t, TessControlInfo*);
using TessGetControlValueRoutine = TessStatus (*)(TessProcess, std::int32_t, std::int32_t*);
using TessSetControlValueRoutine = TessStatus (*)(TessProcess, std::int32_t, std::int32_t);
using TessGetControlTextRoutine = TessStatus (*)(TessProcess, std::int32_t, std::int32_t, char*,
                                                 std::int32_t);
using TessGetControlUnitRoutine = TessStatus (*)(TessProcess, std::int32_t, char*, std::int32_t);
using TessRenderRoutine = std::int32_t (*)(TessProcess, TessRenderIo*);
using TessSampleRateChangedRoutine = TessStatus (*)(TessProcess, double);
using TessGetLatencyRoutine = TessStatus (*)(TessProcess, std::int32_t*);
using TessOfflinePassStartRoutine = TessStatus (*)(TessProcess);
using TessOfflineInputNeedRoutine = std::int32_t (*)(TessProcess, std::int32_t);
using TessGetChunkTypeCountRoutine = std::int32_t (*)(TessProcess);
using TessGetChunkTypeRoutine = TessStatus (*)(TessProcess, std::int32_t, std::int32_t*, char*,
                                               std::int32_t);
using TessGetChunkSizeRoutine = TessStatus (*)(TessProcess, std::int32_t, std::int32_t*);
using TessGetChunkRoutine = TessStatus (*)(TessProcess, std::int32_t, void*, std::int32_t);
using TessSetChunkRoutine = TessStatus (*)(TessProcess, std::int32_t, const void*, std::int32_t);
using TessSetViewPortRoutine = TessStatus (*)(TessProcess, void*);
using TessGetViewRectRoutine = TessStatus (*)(TessProcess, TessRect*);
using TessRedrawViewRoutine = TessStatus (*)(TessProcess);
using TessMouseEventRoutine = TessStatus (*)(TessProcess, const TessMouseEvent*);
using TessIdleRoutine = std::int32_t (*)(TessProcess);
using TessSetViewOffsetRoutine = TessStatus (*)(TessProcess, std::int32_t);

// The library's exports.
using TessNewPlugInProc = std::int16_t (*)(std::int32_t);
using TessGetRoutineDescriptorProc = void (*)(std::int32_t selector, void** routine);
using TessWinPlugInOpenProc = std::int32_t (*)(std::int32_t version);
using TessWinPlugInCloseProc = std::int32_t (*)();

// What the engine library's `SetPlugInOpenAndCloseProcs` receives.
using TessPlugInOpenProc = std::int32_t (*)();
using TessPlugInCloseProc = std::int32_t (*)();

}  // extern "C"

// Channels of a stem format code; 0 for an unknown code.
constexpr int tessStemChannels(std::int32_t format) {
    constexpr int kChannels[] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8};
    return format >= 0 && format <= 10 ? kChannels[format] : 0;
}
