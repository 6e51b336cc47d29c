// The adapter's processes: one per plug-in instance in the host, each owning one
// CPluginWrapper and moving audio between the host's connections and the effect.
//
// Threads: construction, control creation, sample-rate changes and destruction on the host's
// main thread; Render / RenderBypassed on the engine thread (real-time, CWrapperKELMProcess)
// or the offline renderer's thread (CWrapperOLPProcess): they allocate nothing, take no lock
// and do no I/O. Control values arrive on any control thread; effect automation on the thread
// the effect calls from.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "adapter/framework/process.h"
#include "adapter/plugin_wrapper_interface.h"

class CPluginWrapper;

// The effect library: the one next to wrapper.so first, then by this bare name on the usual
// library path.
constexpr const char* kEffectLibraryName = "KYT Calorvane2.so";
// The effect's own state: every program's name and values, and the current program.
constexpr std::int32_t kCompleteStateChunkType = 0x416c6c20;  // "All "
constexpr const char* kCompleteStateChunkName = "Complete State";

class CWrapperProcess : public CEffectProcessOL, public CPluginWrapperCallback {
public:
    static constexpr std::int32_t kBufferCapacity = 65536;
    static constexpr std::int32_t kDefaultQuantum = 32;

    CWrapperProcess(CEffectType* type, double sampleRate);
    ~CWrapperProcess() override;

    // The engine's maximum real-time quantum, within 1 ... kBufferCapacity; 32 when the engine
    // cannot tell.
    static std::int32_t GetMaxQuantum();

    void SetControlValue(std::int32_t number, std::int32_t value) override;
    bool MasterBypassOn() const override { return IsBypassed(); }
    void UpdateControlValue(std::int32_t number) override;
    void SampleRateChanged(double rate) override;
    TessStatus GetLatency(std::int32_t* frames) override;
    TessStatus GetChunkSize(std::int32_t type, std::int32_t* size) override;
    TessStatus GetChunk(std::int32_t type, unsigned char* chunk, std::int32_t capacity) override;
    TessStatus SetChunk(std::int32_t type, const unsigned char* chunk, std::int32_t size) override;

    void SetViewPort(void* port) override;
    void GetViewRect(TessRect* rect) override;
    void RedrawView() override;
    void MouseEvent(const TessMouseEvent& event) override;
    std::int32_t Idle() override;
    void ViewOffsetShown() override;
    void ViewOffsetHidden() override;

    void OnIdleRequest() override;
    void OnAutomate(int index, float value) override;

    CPluginWrapper* GetWrapper() const { return wrapper.get(); }
    std::int32_t GetBlockSize() const { return blockSize; }
    std::int32_t GetLatencyFrames() const { return latency; }
    bool IsBypassed() const { return bypassed.load(std::memory_order_relaxed); }
    bool ControlsCreated() const { return controlsCreated; }

protected:
    struct Io {
        TessConnection *input0, *input1, *output0, *output1, *key;
    };
    Io Connections() const;
    void DelayFrames(const float* in0, const float* in1, float* out0, float* out1,
                     std::int32_t count);
    static void FinishRender(const Io& io, std::int32_t frames);
    // Marks the render for the destructor, which waits until it has ended.
    struct RenderScope {
        explicit RenderScope(std::atomic<bool>& flag) : flag(flag) { flag.store(true); }
        ~RenderScope() { flag.store(false); }
        std::atomic<bool>& flag;
    };

    std::unique_ptr<CPluginWrapper> wrapper;
    int channelCount = 2;
    std::vector<float> channel0, channel1, keyChannel;
    float* channels[4] = {};
    std::atomic<bool> controlsCreated{false};
    std::atomic<bool> inRender{false};
    std::int32_t blockSize = kDefaultQuantum;
    std::int32_t latency = 0;
    std::vector<float> delayLeft, delayRight;
    std::uint16_t writeIndex = 0, readIndex = 0;
    std::atomic<bool> bypassed{false};
    // A latency read after a sample-rate change, taken over by the next render (-1: none).
    std::atomic<std::int32_t> pendingLatency{-1};
    void TakeOverLatency();
};

class CWrapperKELMProcess : public CWrapperProcess {
public:
    using CWrapperProcess::CWrapperProcess;
    std::int32_t Render(bool bypassed) override;
    std::int32_t RenderBypassed() override;
};

class CWrapperOLPProcess : public CWrapperProcess {
public:
    CWrapperOLPProcess(CEffectType* type, double sampleRate);
    std::int32_t Render(bool bypassed) override;
    void OfflinePassStart() override;
    std::int32_t OfflineInputNeed(std::int32_t outputFrames) override;

private:
    bool firstBlock = false;
    std::int32_t swallowRemaining = 0;
    std::int32_t extraInput = 0;
};
