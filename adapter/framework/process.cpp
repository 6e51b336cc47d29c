/*
 * Implements the instance that the host drives. Controls are numbered as they are added, chunk
 * types are registered and answered, and each host entry checks its input before it calls the
 * overridable hook. A render lends the host's connections to the process through `io` only for the
 * length of the call. Changes made inside the plug-in reach the host through the callbacks stored
 * by SetHostCallbacks. A process attaches itself to the plug-in group when it is built and
 * detaches when it is destroyed.
 */
#include "adapter/framework/process.h"

#include <atomic>

#include "adapter/framework/control_value.h"
#include "adapter/framework/effect_group.h"
#include "adapter/framework/vae_error.h"

namespace {

// Set once by the host before it creates processes; read on any thread afterwards.
TessHostCallbacks hostCallbacks{};

}  // namespace

void SetHostCallbacks(const TessHostCallbacks* callbacks) {
    // A null table empties every callback, so NotifyHostControlChanged then does nothing.
    hostCallbacks = callbacks != nullptr ? *callbacks : TessHostCallbacks{};
}

void NotifyHostControlChanged(CProcess* process, std::int32_t number, std::int32_t value) {
    if (hostCallbacks.controlChanged != nullptr)
        hostCallbacks.controlChanged(hostCallbacks.context, process, number, value);
}

// A rate of zero or below is stored as 0. The controls chunk is registered before any subclass
// code runs, so it is entry 0 of GetChunkTypes.
CProcess::CProcess(CEffectType* type, double sampleRate)
    : type(type), sampleRate(sampleRate > 0 ? sampleRate : 0) {
    // The framework's own chunk: the values of every control.
    RegisterChunkType(kControlsChunkType, "Complete Controls State", 0);
    if (CEffectGroup* group = GetPlugInGroup()) group->AttachProcess(this);
}

CProcess::~CProcess() {
    if (CEffectGroup* group = GetPlugInGroup()) group->DetachProcess(this);
}

std::int32_t CProcess::AddControl(std::unique_ptr<CPluginControl> control) {
    if (control == nullptr) throw CVAEError(kTessFailed, "null control");
    // A number is the position plus one, so GetControl can read controls[number - 1]. No control
    // has number 0, so a masterBypass of 0 matches no control.
    control->number = static_cast<std::int32_t>(controls.size()) + 1;
    controls.push_back(std::move(control));
    return controls.back()->number;
}

CPluginControl* CProcess::GetControl(std::int32_t number) const {
    if (number < 1 || number > GetControlCount()) return nullptr;
    return controls[static_cast<std::size_t>(number - 1)].get();
}

std::int32_t CProcess::GetControlValue(std::int32_t number) const {
    const CPluginControl* control = GetControl(number);
    return control != nullptr ? control->GetValue() : 0;
}

void CProcess::SetControlValue(std::int32_t number, std::int32_t value) {
    if (CPluginControl* control = GetControl(number)) control->SetValue(value);
}

// An unknown number is dropped before anything happens, so the host is never told about it. The
// value is stored first, so the host and UpdateControlValue both read the new value.
void CProcess::RequestControlChange(std::int32_t number, std::int32_t value) {
    if (GetControl(number) == nullptr) return;
    SetControlValue(number, value);
    NotifyHostControlChanged(this, number, value);
    UpdateControlValue(number);
}

void CProcess::RegisterChunkType(std::int32_t code, const std::string& name, std::int32_t size) {
    chunkTypes.push_back({code, name, size});
    // Registering a code twice adds a second entry, and FindChunkType returns the first one.
    if (code != kControlsChunkType && code != kMidiChunkType) extraChunks = true;
}

const CChunkType* CProcess::FindChunkType(std::int32_t code) const {
    for (const CChunkType& chunk : chunkTypes)
        if (chunk.code == code) return &chunk;
    return nullptr;
}

TessStatus CProcess::GetChunkSize(std::int32_t type, std::int32_t* size) {
    if (size == nullptr) return kTessFailed;
    // The size of the controls chunk follows the current control count, not its registered size of
    // 0. Other types add the header to the size they registered.
    const CChunkType* chunk = FindChunkType(type);
    if (chunk == nullptr) return kTessNotHandled;
    *size = type == kControlsChunkType ? kChunkHeaderSize + ControlsPayloadSize(GetControlCount())
                                       : kChunkHeaderSize + chunk->size;
    return kTessNoError;
}

TessStatus CProcess::GetChunk(std::int32_t type, unsigned char* chunk, std::int32_t capacity) {
    if (type != kControlsChunkType) return kTessNotHandled;
    const std::int32_t total = kChunkHeaderSize + ControlsPayloadSize(GetControlCount());
    // Nothing is written unless capacity holds the header plus the payload for every current
    // control.
    if (chunk == nullptr || capacity < total) return kTessFailed;
    std::vector<std::pair<std::uint32_t, std::int32_t>> values;
    // Values are stored under an identifier derived from each control's name, and SetChunk matches
    // them back by that identifier.
    for (const auto& control : controls)
        values.emplace_back(ControlIdentifier(control->GetName()), control->GetValue());
    WriteChunkHeader(chunk, total, type, this->type != nullptr ? this->type->GetProductCode() : 0,
                     FindChunkType(type)->name);
    WriteControlsPayload(chunk + kChunkHeaderSize, values);
    return kTessNoError;
}

TessStatus CProcess::SetChunk(std::int32_t type, const unsigned char* chunk, std::int32_t size) {
    if (type != kControlsChunkType) return kTessNoError;  // not ours: ignored
    ChunkDataParser parser;
    if (!parser.Parse(chunk + kChunkHeaderSize, size - kChunkHeaderSize)) return kTessFailed;
    // Through the same path as a change from inside the plug-in: the control, the host and
    // the algorithm all learn the value.
    for (std::int32_t number = 1; number <= GetControlCount(); ++number) {
        // Loading state never touches the master bypass. A control that the chunk lacks keeps its
        // current value.
        if (number == masterBypass) continue;
        std::int32_t value = 0;
        if (parser.Find(ControlIdentifier(GetControl(number)->GetName()), &value))
            RequestControlChange(number, value);
    }
    return kTessNoError;
}

void CProcess::HostSetViewPort(void* port) {
    viewPort = port;
    SetViewPort(port);
}

std::int32_t CProcess::HostIdle(bool viewIdle) {
    // The view's idle is of no use while there is no view.
    if (viewIdle && viewPort == nullptr) return 0;
    return Idle();
}

TessConnection* CProcess::GetInputConnection(int index) const {
    // At most two connections are reachable whatever counts the host gives, and none outside a
    // render, because io is null then.
    if (io == nullptr || index < 0 || index >= io->inputCount || index >= 2) return nullptr;
    return &io->inputs[index];
}

TessConnection* CProcess::GetOutputConnection(int index) const {
    if (io == nullptr || index < 0 || index >= io->outputCount || index >= 2) return nullptr;
    return &io->outputs[index];
}

// Copies the frame count of input 0 from up to two inputs to the matching outputs, then sets the
// frame count of each reachable input to 0. Returns the frames copied, or 0 when there is no
// input.
std::int32_t CProcess::RenderBypassed() {
    TessConnection* input = GetInputConnection(0);
    if (input == nullptr) return 0;
    const std::int32_t frames = input->frames;
    for (int channel = 0; channel < 2; ++channel) {
        TessConnection* from = GetInputConnection(channel);
        TessConnection* to = GetOutputConnection(channel);
        if (from == nullptr || to == nullptr) continue;
        for (std::int32_t i = 0; i < frames; ++i) to->samples[i] = from->samples[i];
        to->frames = frames;
    }
    for (int channel = 0; channel < 2; ++channel)
        if (TessConnection* from = GetInputConnection(channel)) from->frames = 0;
    return frames;
}

TessStatus CProcess::GetLatency(std::int32_t* frames) {
    if (frames != nullptr) *frames = 0;
    return kTessNoError;
}

bool CProcess::IsMasterBypassed() const {
    const CPluginControl* control = GetControl(masterBypass);
    return control != nullptr && ControlValueToState(control->GetValue()) != 0;
}

std::int32_t CProcess::HostRender(TessRenderIo* renderIo, bool hostBypassed) {
    // For example, if input 0 holds 512 frames and an output has room for only 256, the call
    // returns 0 without rendering. A key input that is empty or too short is dropped instead of
    // failing the call.
    if (renderIo == nullptr || renderIo->inputCount < 1 || renderIo->outputCount < 1) return 0;
    // A connection the host left without samples renders nothing rather than crash.
    // Every input must hold the frames of input 0 and every output must have room for them.
    const std::int32_t frames = renderIo->inputs[0].frames;
    for (int i = 0; i < renderIo->inputCount && i < 2; ++i)
        if (renderIo->inputs[i].samples == nullptr || renderIo->inputs[i].frames < 0 ||
            renderIo->inputs[i].frames < frames)
            return 0;
    for (int i = 0; i < renderIo->outputCount && i < 2; ++i)
        if (renderIo->outputs[i].samples == nullptr || renderIo->outputs[i].frames < frames)
            return 0;
    if (renderIo->key != nullptr &&
        (renderIo->key->samples == nullptr || renderIo->key->frames < frames))
        renderIo->key = nullptr;
    io = renderIo;
    const std::int32_t produced = hostBypassed ? RenderBypassed() : Render(MasterBypassOn());
    io = nullptr;
    return produced;
}

TessStatus CProcess::HostSetControlValue(std::int32_t number, std::int32_t value) {
    if (GetControl(number) == nullptr) return kTessFailed;
    SetControlValue(number, value);
    UpdateControlValue(number);
    return kTessNoError;
}

void CProcess::HostSampleRateChanged(double rate) {
    // Any rate outside (0, 1e7), such as -44100, is stored as 0.
    sampleRate = rate > 0 && rate < 1e7 ? rate : 0;
    SampleRateChanged(rate);
}
