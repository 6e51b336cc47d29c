#include "adapter/wrapper_process.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "adapter/control_bridge.h"
#include "adapter/engine_services.h"
#include "adapter/framework/control_value.h"
#include "adapter/framework/effect_group.h"
#include "adapter/plugin_wrapper.h"
#include "platform/module.h"
#include "vst/aeffect.h"

namespace {

constexpr std::int32_t kQuantumGestalt = fourCharCode("vqta");

std::int32_t clampLatency(std::int32_t frames) {
    // The delay line holds 65,536 frames: a longer latency could not be delayed.
    return std::clamp<std::int32_t>(frames, 0, CWrapperProcess::kBufferCapacity - 1);
}

// The effect beside wrapper.so when it is there, otherwise the bare name on the usual library
// path. The folder is looked up here rather than left to wrapper.so's run path: the loader
// applies a run path only when wrapper.so itself calls dlopen, and a library that interposes
// dlopen (a sanitizer runtime, a host's sandbox) becomes the caller instead.
std::string effectLibraryPath() {
    const std::string self = platform::modulePathOf(reinterpret_cast<const void*>(&clampLatency));
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) return kEffectLibraryName;
    const std::string beside = self.substr(0, slash + 1) + kEffectLibraryName;
    return ::access(beside.c_str(), F_OK) == 0 ? beside : kEffectLibraryName;
}

}  // namespace

CWrapperProcess::CWrapperProcess(CEffectType* type, double sampleRate)
    : CEffectProcessOL(type, sampleRate),
      channel0(kBufferCapacity, 0.0f),
      channel1(kBufferCapacity, 0.0f),
      keyChannel(kBufferCapacity, 0.0f),
      delayLeft(kBufferCapacity, 0.0f),
      delayRight(kBufferCapacity, 0.0f) {
    channels[0] = channel0.data();
    channels[1] = channel1.data();
    channels[2] = keyChannel.data();
    channels[3] = keyChannel.data();

    wrapper = std::make_unique<CPluginWrapper>(this);
    wrapper->SetCallback(this, this);
    wrapper->LoadEffect(effectLibraryPath().c_str());
    wrapper->GetChannelCount(&channelCount);
    const double rate = GetSampleRate() > 0 ? GetSampleRate() : 44100.0;
    wrapper->SetSampleRate(static_cast<float>(rate));
    blockSize = GetMaxQuantum();
    wrapper->SetBlockSize(blockSize);
    wrapper->Resume();
    CreateEffectControls(*this, *wrapper);
    latency = clampLatency(wrapper->GetLatency());
    writeIndex = 0;
    readIndex = static_cast<std::uint16_t>((kBufferCapacity - latency) % kBufferCapacity);
    controlsCreated.store(true);
    int stateSize = 0;
    wrapper->GetChunkSize(&stateSize);
    RegisterChunkType(kCompleteStateChunkType, kCompleteStateChunkName, stateSize);
}

CWrapperProcess::~CWrapperProcess() {
    while (inRender.load()) std::this_thread::yield();
    wrapper.reset();
}

std::int32_t CWrapperProcess::GetMaxQuantum() {
    std::int32_t quantum = kDefaultQuantum;
    if (engine::Gestalt(kQuantumGestalt) != 0) {
        const std::int32_t answer = engine::MaximumKELMQuantum();
        if (answer >= 1) quantum = answer;
    }
    // The work buffers and the delay line hold kBufferCapacity frames.
    return std::min(quantum, kBufferCapacity);
}

void CWrapperProcess::SetControlValue(std::int32_t number, std::int32_t value) {
    if (number == GetMasterBypassControl()) bypassed.store(value > 0);
    CEffectProcessOL::SetControlValue(number, value);
}

void CWrapperProcess::UpdateControlValue(std::int32_t number) {
    if (number < 2) return;
    const double x = ControlValueToContinuous(GetControlValue(number), 0.0, 1.0);
    wrapper->SetParameter(number - 2, static_cast<float>(x));
}

void CWrapperProcess::SampleRateChanged(double rate) {
    (void)rate;  // the rate the framework holds is the one used
    wrapper->Suspend();
    wrapper->SetSampleRate(GetSampleRate() > 0 ? static_cast<float>(GetSampleRate()) : 44100.0f);
    wrapper->Resume();
    // The effect's latency follows its sample rate (639, 1151 or 2175 frames): the bypass delay
    // must follow too, or switching bypass would move the audio in time.
    pendingLatency.store(clampLatency(wrapper->GetLatency()));
}

void CWrapperProcess::TakeOverLatency() {
    const std::int32_t pending = pendingLatency.exchange(-1);
    if (pending < 0 || pending == latency) return;
    latency = pending;
    readIndex = static_cast<std::uint16_t>(writeIndex - latency);
}

TessStatus CWrapperProcess::GetLatency(std::int32_t* frames) {
    if (frames == nullptr) return kTessFailed;
    if (wrapper == nullptr) {
        *frames = 0;
        return 1;
    }
    *frames = clampLatency(wrapper->GetLatency());
    return kTessNoError;
}

TessStatus CWrapperProcess::GetChunkSize(std::int32_t type, std::int32_t* size) {
    if (type != kCompleteStateChunkType || size == nullptr)
        return CEffectProcessOL::GetChunkSize(type, size);
    int payload = 0;
    wrapper->GetChunkSize(&payload);
    *size = payload + kChunkHeaderSize;
    return kTessNoError;
}

TessStatus CWrapperProcess::GetChunk(std::int32_t type, unsigned char* chunk,
                                     std::int32_t capacity) {
    if (type != kCompleteStateChunkType) return CEffectProcessOL::GetChunk(type, chunk, capacity);
    int payload = 0;
    wrapper->GetChunkSize(&payload);  // asked again: the effect may have changed
    const std::int32_t total = payload + kChunkHeaderSize;
    if (chunk == nullptr || capacity < total) return kTessFailed;
    WriteChunkHeader(chunk, total, type, GetType() != nullptr ? GetType()->GetProductCode() : 0,
                     kCompleteStateChunkName);
    std::memset(chunk + kChunkHeaderSize, 0, static_cast<std::size_t>(payload));
    if (!wrapper->SaveChunk(chunk + kChunkHeaderSize) && wrapper->IsLoaded()) return kTessFailed;
    return kTessNoError;
}

TessStatus CWrapperProcess::SetChunk(std::int32_t type, const unsigned char* chunk,
                                     std::int32_t size) {
    if (type != kCompleteStateChunkType) return CEffectProcessOL::SetChunk(type, chunk, size);
    // The host controls are the controls chunk's business; the host restores both.
    if (!wrapper->RestoreChunk(chunk + kChunkHeaderSize, size - kChunkHeaderSize))
        return kTessFailed;
    return kTessNoError;
}

void CWrapperProcess::SetViewPort(void* port) {
    if (port != nullptr)
        wrapper->OpenEditor(engine::NativeWindow(port));
    else
        wrapper->CloseEditor();
}

void CWrapperProcess::GetViewRect(TessRect* rect) {
    int width = 0, height = 0;
    wrapper->GetEditorSize(&width, &height);
    *rect = TessRect{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
}

void CWrapperProcess::RedrawView() { wrapper->Redraw(); }

void CWrapperProcess::MouseEvent(const TessMouseEvent& event) {
    if (event.kind == kTessMouseDown) wrapper->MouseDown(event.h, event.v);
}

// Also reached from the effect's own idle request: the wrapper may be on its way out.
std::int32_t CWrapperProcess::Idle() { return wrapper != nullptr ? wrapper->Idle() : 0; }

void CWrapperProcess::OnIdleRequest() {
    if (CEffectGroup* group = GetPlugInGroup()) group->Idle();
}

void CWrapperProcess::ViewOffsetShown() { wrapper->SetViewOffset(true); }

void CWrapperProcess::ViewOffsetHidden() { wrapper->SetViewOffset(false); }

void CWrapperProcess::OnAutomate(int index, float value) {
    CPluginWrapper::RaiseAutomationGuard();
    if (controlsCreated.load() && index >= 0 && index < wrapper->GetNumParameters())
        RequestControlChange(index + 2, ContinuousToControlValue(value, 0.0, 1.0));
    CPluginWrapper::LowerAutomationGuard();
}

CWrapperProcess::Io CWrapperProcess::Connections() const {
    Io io{};
    io.input0 = GetInputConnection(0);
    io.input1 = GetInputConnection(1) != nullptr ? GetInputConnection(1) : io.input0;
    io.output0 = GetOutputConnection(0);
    io.output1 = GetOutputConnection(1) != nullptr ? GetOutputConnection(1) : io.output0;
    io.key = GetKeyInput();
    return io;
}

namespace {

// Ring copies in at most two pieces; `index` wraps at the ring's 65,536 frames.
void copyIntoRing(std::vector<float>& ring, std::uint16_t index, const float* from,
                  std::int32_t count) {
    const std::int32_t first =
        std::min<std::int32_t>(count, CWrapperProcess::kBufferCapacity - index);
    std::memcpy(ring.data() + index, from, sizeof(float) * static_cast<std::size_t>(first));
    std::memcpy(ring.data(), from + first, sizeof(float) * static_cast<std::size_t>(count - first));
}

void copyFromRing(const std::vector<float>& ring, std::uint16_t index, float* to,
                  std::int32_t count) {
    const std::int32_t first =
        std::min<std::int32_t>(count, CWrapperProcess::kBufferCapacity - index);
    std::memcpy(to, ring.data() + index, sizeof(float) * static_cast<std::size_t>(first));
    std::memcpy(to + first, ring.data(), sizeof(float) * static_cast<std::size_t>(count - first));
}

}  // namespace

// Writes `count` input frames into the delay lines and, when `out0` is given, reads as many
// delayed frames out, exactly as if it went frame by frame: pieces of at most
// capacity - latency frames never read a slot the same piece has overwritten.
void CWrapperProcess::DelayFrames(const float* in0, const float* in1, float* out0, float* out1,
                                  std::int32_t count) {
    const std::int32_t piece = kBufferCapacity - latency;
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t n = std::min(piece, count - done);
        copyIntoRing(delayLeft, writeIndex, in0 + done, n);
        copyIntoRing(delayRight, writeIndex, in1 + done, n);
        if (out0 != nullptr) {
            copyFromRing(delayLeft, readIndex, out0 + done, n);
            copyFromRing(delayRight, readIndex, out1 + done, n);  // mono: out1 is out0
        }
        writeIndex = static_cast<std::uint16_t>(writeIndex + n);
        readIndex = static_cast<std::uint16_t>(readIndex + n);
        done += n;
    }
}

void CWrapperProcess::FinishRender(const Io& io, std::int32_t frames) {
    io.output0->frames = frames;
    io.output1->frames = frames;
    io.input0->frames = 0;
    io.input1->frames = 0;
    if (io.key != nullptr) io.key->frames = 0;
}

// Blocks of at most B frames go to the effect, which keeps running while bypassed; the
// bypassed output is the input delayed by the effect's latency, so switching never moves the
// audio in time. Whole blocks are copied at once, with the results of copying frame by frame.
std::int32_t CWrapperKELMProcess::Render(bool bypass) {
    RenderScope scope(inRender);
    TakeOverLatency();
    const Io io = Connections();
    const std::int32_t frames = io.input0->frames;
    for (std::int32_t start = 0; start < frames;) {
        const std::int32_t count = std::min(blockSize, frames - start);
        const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count);
        std::memcpy(channel0.data(), io.input0->samples + start, bytes);
        std::memcpy(channel1.data(), io.input1->samples + start, bytes);
        if (io.key != nullptr)
            std::memcpy(keyChannel.data(), io.key->samples + start, bytes);
        else
            std::memset(keyChannel.data(), 0, bytes);
        // A block the effect skipped (a state being read or written) is heard as bypass: the
        // input aligned by the latency, never the input itself, which would jump in time.
        const bool processed = wrapper->ProcessBlock(channels, count);
        if (bypass || !processed) {
            DelayFrames(io.input0->samples + start, io.input1->samples + start,
                        io.output0->samples + start, io.output1->samples + start, count);
        } else {
            DelayFrames(io.input0->samples + start, io.input1->samples + start, nullptr, nullptr,
                        count);
            // Mono: output 1 is output 0, so channel 1 is what remains.
            std::memcpy(io.output0->samples + start, channel0.data(), bytes);
            std::memcpy(io.output1->samples + start, channel1.data(), bytes);
        }
        start += count;
    }
    FinishRender(io, frames);
    return frames;
}

std::int32_t CWrapperKELMProcess::RenderBypassed() {
    RenderScope scope(inRender);
    TakeOverLatency();
    const Io io = Connections();
    const std::int32_t frames = io.input0->frames;
    DelayFrames(io.input0->samples, io.input1->samples, io.output0->samples, io.output1->samples,
                frames);
    FinishRender(io, frames);
    return frames;
}

CWrapperOLPProcess::CWrapperOLPProcess(CEffectType* type, double sampleRate)
    : CWrapperProcess(type, sampleRate) {
    firstBlock = latency >= 1;
    swallowRemaining = latency;
    extraInput = 0;
}

void CWrapperOLPProcess::OfflinePassStart() {
    TakeOverLatency();
    firstBlock = latency > 0;
    swallowRemaining = latency;
    extraInput = 0;
}

std::int32_t CWrapperOLPProcess::OfflineInputNeed(std::int32_t outputFrames) {
    if (outputFrames < 0) return 0;
    const std::int64_t need = static_cast<std::int64_t>(outputFrames) + extraInput;
    return static_cast<std::int32_t>(std::min<std::int64_t>(need, INT32_MAX));
}

// The first block of a pass consumes exactly `latency` input frames and delivers nothing; a
// first call shorter than that consumes what it has and the next calls the rest, never
// reading past the input. From then on every call delivers as many frames as it consumes,
// and the host supplies `latency` frames more, which feed the effect's tail.
std::int32_t CWrapperOLPProcess::Render(bool bypass) {
    RenderScope scope(inRender);
    if (bypass) return CProcess::RenderBypassed();
    const Io io = Connections();
    const bool swallowing = firstBlock;
    const std::int32_t frames =
        swallowing ? std::min(io.input0->frames, swallowRemaining) : io.input0->frames;
    std::int32_t produced = 0;
    for (std::int32_t consumed = 0; consumed < frames;) {
        const std::int32_t count = std::min(frames - consumed, kBufferCapacity);
        const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count);
        const float* in0 = io.input0->samples + consumed;
        const float* in1 = io.input1->samples + consumed;
        std::memcpy(channel0.data(), in0, bytes);
        std::memcpy(channel1.data(), in1, bytes);
        if (io.key != nullptr)
            std::memcpy(keyChannel.data(), io.key->samples + consumed, bytes);
        else
            std::memset(keyChannel.data(), 0, bytes);
        // The delay line runs all along, so a block the effect skips (a state being read or
        // written) is heard as the input aligned by the latency, as bypass would give it.
        const bool processed = wrapper->ProcessBlock(channels, count);
        if (swallowing) {
            DelayFrames(in0, in1, nullptr, nullptr, count);
        } else if (processed) {
            DelayFrames(in0, in1, nullptr, nullptr, count);
            std::memcpy(io.output0->samples + produced, channel0.data(), bytes);
            std::memcpy(io.output1->samples + produced, channel1.data(), bytes);
        } else {
            DelayFrames(in0, in1, io.output0->samples + produced, io.output1->samples + produced,
                        count);
        }
        if (!swallowing) produced += count;
        consumed += count;
    }
    if (swallowing) {
        swallowRemaining -= frames;
        if (swallowRemaining == 0) {
            firstBlock = false;
            extraInput = latency;
        }
    }
    FinishRender(io, produced);
    return produced;
}
