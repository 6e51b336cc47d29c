/*
 * Exposes the plug-in to the host as plain functions that GetRoutine hands out by selector. Each
 * function takes a process as an opaque handle, which is the CProcess pointer made by
 * createProcess and stays valid until destroyProcess. The routines check their handle and
 * out-pointers and answer kTessFailed on null. Many calls into process code run inside guarded,
 * which turns exceptions into status codes before they reach the host; the render routines call
 * straight through.
 */
#include "adapter/framework/routine_table.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "adapter/framework/effect_group.h"
#include "adapter/framework/module_resources.h"
#include "adapter/framework/plugin_control.h"
#include "adapter/framework/process.h"
#include "adapter/framework/vae_error.h"

namespace {

// No type check is made, so a handle must come from createProcess and must not have been destroyed
// yet.
CProcess* processOf(TessProcess handle) { return static_cast<CProcess*>(handle); }

template <typename Body>
TessStatus guarded(Body body) {
    try {
        return body();
    } catch (const CVAEError& error) {
        return error.GetCode();
    } catch (...) {
        return kTessFailed;
    }
}

void setHostCallbacks(const TessHostCallbacks* callbacks) { SetHostCallbacks(callbacks); }

TessStatus getGroupInfo(TessGroupInfo* info) {
    const CEffectGroup* group = GetPlugInGroup();
    if (group == nullptr || info == nullptr) return kTessFailed;
    group->Describe(info);
    return kTessNoError;
}

TessStatus getTypeInfo(std::int32_t index, TessTypeInfo* info) {
    const CEffectGroup* group = GetPlugInGroup();
    const CEffectType* type = group != nullptr ? group->GetType(index) : nullptr;
    if (type == nullptr || info == nullptr) return kTessFailed;
    type->Describe(info);
    return kTessNoError;
}

// A length-prefixed text, as the host takes it.
TessStatus getVersionText(char* text, std::int32_t capacity) {
    const CModuleResource* resource = FindModuleResource("VERSION", "VS_VERSION_INFO");
    if (resource == nullptr || text == nullptr || capacity < 2) return kTessFailed;
    unsigned version[4] = {};
    const std::string fileVersion =
        VersionResourceValue(resource->data, resource->size, "FileVersion");
    // A value with fewer than four numbers, such as "230.0", fails here.
    if (std::sscanf(fileVersion.c_str(), "%u.%u.%u.%u", &version[0], &version[1], &version[2],
                    &version[3]) != 4)
        return kTessFailed;
    char formatted[64];
    const int length = std::snprintf(formatted, sizeof formatted, "%d.%d.%d.%d",
                                     static_cast<int>(version[0]), static_cast<int>(version[1]),
                                     static_cast<int>(version[2]), static_cast<int>(version[3]));
    // The limit of 255 keeps the length within its single leading byte.
    if (length < 0 || length > 255 || length + 1 > capacity) return kTessFailed;
    text[0] = static_cast<char>(length);
    std::memcpy(text + 1, formatted, static_cast<std::size_t>(length));
    return kTessNoError;
}

TessStatus getSettingsBaseName(TessProcess process, char* text, std::int32_t capacity) {
    if (text == nullptr || capacity < 1) return kTessFailed;
    const CEffectGroup* group = GetPlugInGroup();
    // A missing group, or a process whose type is null, gets the fallback name. A null process
    // gets the group's name.
    const bool hasGroup = group != nullptr && (process == nullptr || processOf(process)->GetType());
    CopyHostText(hasGroup ? group->GetSettingsBaseName() : "Plug-Ins/Undefined BaseName", text,
                 static_cast<std::size_t>(capacity));
    return kTessNoError;
}

TessStatus createProcess(std::int32_t typeIndex, double sampleRate, TessProcess* result) {
    // *result is cleared before the lookups, so any failure, including an exception from
    // CreateProcess, leaves the host with null. An unknown type index fails, and a null process is
    // reported as out of memory.
    return guarded([&] {
        if (result == nullptr) return kTessFailed;
        *result = nullptr;
        CEffectGroup* group = GetPlugInGroup();
        CEffectType* type = group != nullptr ? group->GetType(typeIndex) : nullptr;
        if (type == nullptr) return kTessFailed;
        CProcess* process = type->CreateProcess(sampleRate);
        if (process == nullptr) return kTessOutOfMemory;
        *result = process;
        return kTessNoError;
    });
}

// Deletion goes through the virtual destructor, which detaches the process from its group. The
// handle is invalid afterwards.
void destroyProcess(TessProcess process) { delete processOf(process); }

std::int32_t getControlCount(TessProcess process) {
    return process != nullptr ? processOf(process)->GetControlCount() : 0;
}

TessStatus getControlInfo(TessProcess process, std::int32_t number, TessControlInfo* info) {
    if (process == nullptr || info == nullptr) return kTessFailed;
    const CPluginControl* control = processOf(process)->GetControl(number);
    if (control == nullptr) return kTessFailed;
    *info = TessControlInfo{};
    info->number = number;
    CopyHostText(control->GetName(), info->name, sizeof info->name);
    // Every control that is not on/off, linear included, is reported as continuous; kindName
    // carries the finer kind.
    info->kind = control->IsOnOff() ? kTessControlOnOff : kTessControlContinuous;
    info->defaultValue = control->GetDefaultValue();
    info->automatable = control->IsAutomatable() ? 1 : 0;
    info->masterBypass = processOf(process)->GetMasterBypassControl() == number ? 1 : 0;
    CopyHostText(control->GetKindName(), info->kindName, sizeof info->kindName);
    return kTessNoError;
}

TessStatus getControlValue(TessProcess process, std::int32_t number, std::int32_t* value) {
    if (process == nullptr || value == nullptr) return kTessFailed;
    const CPluginControl* control = processOf(process)->GetControl(number);
    if (control == nullptr) return kTessFailed;
    *value = control->GetValue();
    return kTessNoError;
}

TessStatus setControlValue(TessProcess process, std::int32_t number, std::int32_t value) {
    if (process == nullptr) return kTessFailed;
    // HostSetControlValue stores the value and updates the algorithm but, unlike
    // RequestControlChange, does not notify the host.
    return guarded([&] { return processOf(process)->HostSetControlValue(number, value); });
}

TessStatus getControlText(TessProcess process, std::int32_t number, std::int32_t value, char* text,
                          std::int32_t capacity) {
    if (process == nullptr || text == nullptr || capacity < 1) return kTessFailed;
    const CPluginControl* control = processOf(process)->GetControl(number);
    if (control == nullptr) return kTessFailed;
    // The control lookup runs outside guarded; only the formatting call is wrapped.
    return guarded([&] {
        control->GetValueString(value, text, static_cast<std::size_t>(capacity));
        return kTessNoError;
    });
}

TessStatus getControlUnit(TessProcess process, std::int32_t number, char* text,
                          std::int32_t capacity) {
    if (process == nullptr || text == nullptr || capacity < 1) return kTessFailed;
    const CPluginControl* control = processOf(process)->GetControl(number);
    if (control == nullptr) return kTessFailed;
    // A control without a unit, such as on/off, gives an empty text.
    CopyHostText(control->GetUnitString(), text, static_cast<std::size_t>(capacity));
    return kTessNoError;
}

// Engine thread: no exception is thrown on this path; nothing to catch.
std::int32_t render(TessProcess process, TessRenderIo* io) {
    return process != nullptr ? processOf(process)->HostRender(io, false) : 0;
}

// Both render routines share HostRender; the flag picks RenderBypassed instead of Render.
std::int32_t renderBypassed(TessProcess process, TessRenderIo* io) {
    return process != nullptr ? processOf(process)->HostRender(io, true) : 0;
}

TessStatus sampleRateChanged(TessProcess process, double rate) {
    if (process == nullptr) return kTessFailed;
    return guarded([&] {
        processOf(process)->HostSampleRateChanged(rate);
        return kTessNoError;
    });
}

TessStatus getLatency(TessProcess process, std::int32_t* frames) {
    if (process == nullptr || frames == nullptr) return kTessFailed;
    // The base process always reports 0 frames.
    return processOf(process)->GetLatency(frames);
}

// dynamic_cast gives null for a process not derived from CEffectProcessOL, so the offline routines
// also answer for plain processes.
CEffectProcessOL* offlineProcessOf(TessProcess process) {
    return process != nullptr ? dynamic_cast<CEffectProcessOL*>(processOf(process)) : nullptr;
}

TessStatus offlinePassStart(TessProcess process) {
    CEffectProcessOL* offline = offlineProcessOf(process);
    if (offline == nullptr) return kTessNotHandled;
    offline->OfflinePassStart();
    return kTessNoError;
}

std::int32_t offlineInputNeed(TessProcess process, std::int32_t outputFrames) {
    CEffectProcessOL* offline = offlineProcessOf(process);
    // Without offline support the output count is returned as the input need, so 1024 needs 1024.
    // A negative count gives 0 and never reaches the process.
    if (offline == nullptr || outputFrames < 0) return outputFrames < 0 ? 0 : outputFrames;
    return offline->OfflineInputNeed(outputFrames);
}

std::int32_t getChunkTypeCount(TessProcess process) {
    return process != nullptr
               ? static_cast<std::int32_t>(processOf(process)->GetChunkTypes().size())
               : 0;
}

TessStatus getChunkType(TessProcess process, std::int32_t index, std::int32_t* code, char* name,
                        std::int32_t capacity) {
    // Indexes follow registration order, so index 0 is the controls chunk.
    if (process == nullptr || index < 0 || index >= getChunkTypeCount(process)) return kTessFailed;
    const CChunkType& chunk = processOf(process)->GetChunkTypes()[static_cast<std::size_t>(index)];
    if (code != nullptr) *code = chunk.code;
    // A null code or name skips that output, so the host can ask for either one alone.
    if (name != nullptr && capacity > 0)
        CopyHostText(chunk.name, name, static_cast<std::size_t>(capacity));
    return kTessNoError;
}

TessStatus getChunkSize(TessProcess process, std::int32_t type, std::int32_t* size) {
    if (process == nullptr || size == nullptr) return kTessFailed;
    return guarded([&] { return processOf(process)->GetChunkSize(type, size); });
}

TessStatus getChunk(TessProcess process, std::int32_t type, void* chunk, std::int32_t capacity) {
    // A capacity smaller than the header fails here; GetChunk then checks room for the payload of
    // the controls chunk.
    if (process == nullptr || chunk == nullptr || capacity < kChunkHeaderSize) return kTessFailed;
    return guarded([&] {
        return processOf(process)->GetChunk(type, static_cast<unsigned char*>(chunk), capacity);
    });
}

TessStatus setChunk(TessProcess process, std::int32_t type, const void* chunk, std::int32_t size) {
    // The header must state the size given and the type asked for.
    const auto* bytes = static_cast<const unsigned char*>(chunk);
    // For example, a chunk whose header states 100 bytes but which is passed with size 96 fails,
    // as does a header naming another type. Only a matching chunk reaches the process.
    if (process == nullptr || bytes == nullptr || size < kChunkHeaderSize ||
        ChunkTotalSize(bytes) != size || ChunkType(bytes) != type)
        return kTessFailed;
    return guarded([&] { return processOf(process)->SetChunk(type, bytes, size); });
}

TessStatus setViewPort(TessProcess process, void* port) {
    if (process == nullptr) return kTessFailed;
    return guarded([&] {
        processOf(process)->HostSetViewPort(port);
        return kTessNoError;
    });
}

TessStatus getViewRect(TessProcess process, TessRect* rect) {
    if (process == nullptr || rect == nullptr) return kTessFailed;
    return guarded([&] {
        processOf(process)->GetViewRect(rect);
        return kTessNoError;
    });
}

TessStatus redrawView(TessProcess process) {
    if (process == nullptr) return kTessFailed;
    processOf(process)->RedrawView();
    return kTessNoError;
}

TessStatus mouseEvent(TessProcess process, const TessMouseEvent* event) {
    if (process == nullptr || event == nullptr) return kTessFailed;
    processOf(process)->MouseEvent(*event);
    return kTessNoError;
}

std::int32_t idle(TessProcess process) {
    return process != nullptr ? processOf(process)->HostIdle(false) : 0;
}

std::int32_t viewIdle(TessProcess process) {
    return process != nullptr ? processOf(process)->HostIdle(true) : 0;
}

TessStatus setViewOffset(TessProcess process, std::int32_t on) {
    if (process == nullptr) return kTessFailed;
    // Any nonzero `on` counts as shown.
    if (on != 0)
        processOf(process)->ViewOffsetShown();
    else
        processOf(process)->ViewOffsetHidden();
    return kTessNoError;
}

}  // namespace

// Returns each routine's address as void*, which the host must cast back to that routine's own
// signature. An unknown selector gives null.
void* GetRoutine(std::int32_t selector) {
    switch (selector) {
        case kRoutineSetHostCallbacks:
            return reinterpret_cast<void*>(&setHostCallbacks);
        case kRoutineGetGroupInfo:
            return reinterpret_cast<void*>(&getGroupInfo);
        case kRoutineGetTypeInfo:
            return reinterpret_cast<void*>(&getTypeInfo);
        case kRoutineGetVersionText:
            return reinterpret_cast<void*>(&getVersionText);
        case kRoutineGetSettingsBaseName:
            return reinterpret_cast<void*>(&getSettingsBaseName);
        case kRoutineCreateProcess:
            return reinterpret_cast<void*>(&createProcess);
        case kRoutineDestroyProcess:
            return reinterpret_cast<void*>(&destroyProcess);
        case kRoutineGetControlCount:
            return reinterpret_cast<void*>(&getControlCount);
        case kRoutineGetControlInfo:
            return reinterpret_cast<void*>(&getControlInfo);
        case kRoutineGetControlValue:
            return reinterpret_cast<void*>(&getControlValue);
        case kRoutineSetControlValue:
            return reinterpret_cast<void*>(&setControlValue);
        case kRoutineGetControlText:
            return reinterpret_cast<void*>(&getControlText);
        case kRoutineGetControlUnit:
            return reinterpret_cast<void*>(&getControlUnit);
        case kRoutineRender:
            return reinterpret_cast<void*>(&render);
        case kRoutineRenderBypassed:
            return reinterpret_cast<void*>(&renderBypassed);
        case kRoutineSampleRateChanged:
            return reinterpret_cast<void*>(&sampleRateChanged);
        case kRoutineGetLatency:
            return reinterpret_cast<void*>(&getLatency);
        case kRoutineOfflinePassStart:
            return reinterpret_cast<void*>(&offlinePassStart);
        case kRoutineOfflineInputNeed:
            return reinterpret_cast<void*>(&offlineInputNeed);
        case kRoutineGetChunkTypeCount:
            return reinterpret_cast<void*>(&getChunkTypeCount);
        case kRoutineGetChunkType:
            return reinterpret_cast<void*>(&getChunkType);
        case kRoutineGetChunkSize:
            return reinterpret_cast<void*>(&getChunkSize);
        case kRoutineGetChunk:
            return reinterpret_cast<void*>(&getChunk);
        case kRoutineSetChunk:
            return reinterpret_cast<void*>(&setChunk);
        case kRoutineSetViewPort:
            return reinterpret_cast<void*>(&setViewPort);
        case kRoutineGetViewRect:
            return reinterpret_cast<void*>(&getViewRect);
        case kRoutineRedrawView:
            return reinterpret_cast<void*>(&redrawView);
        case kRoutineMouseEvent:
            return reinterpret_cast<void*>(&mouseEvent);
        case kRoutineIdle:
            return reinterpret_cast<void*>(&idle);
        case kRoutineViewIdle:
            return reinterpret_cast<void*>(&viewIdle);
        case kRoutineSetViewOffset:
            return reinterpret_cast<void*>(&setViewOffset);
        default:
            return nullptr;
    }
}
