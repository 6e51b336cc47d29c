// CPluginWrapper: one VST 2.4 effect loaded by file name and driven exactly as a VST host
// drives it, for one adapter process.
//
// Threads: construction, loading, sample rate, block size, resume and suspend run on the
// host's main thread; `ProcessAudio` and `RawProcess` on the engine (or offline) thread, real-
// time safe; `SetParameter` and the parameter queries on any thread; `HostCallback` on
// whatever thread the effect calls from. `UnloadEffect` waits while `ProcessAudio` runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adapter/plugin_wrapper_interface.h"
#include "platform/x11_view_port.h"
#include "vst/aeffect.h"

namespace platform {
class Module;
}  // namespace platform

// Texts handed to the parameter-text operations must hold this many bytes.
constexpr int kParameterTextSize = 1024;
// The message shown once per instance whose effect library cannot be used.
constexpr const char* kCoreLibFailedMessage = "Plug-in core lib failed to load.";

class CPluginWrapper : public CPluginWrapperInterface, public platform::ChildWindowOwner {
public:
    static constexpr int kMaxEvents = 1024;

    explicit CPluginWrapper(void* owningProcess);
    ~CPluginWrapper() override;
    CPluginWrapper(const CPluginWrapper&) = delete;
    CPluginWrapper& operator=(const CPluginWrapper&) = delete;

    void SetCallback(void* owner, CPluginWrapperCallback* callback) override;
    void LoadEffect(const char* path) override;
    void UnloadEffect() override;
    bool GetEditorSize(int* width, int* height) override;
    bool OpenEditor(unsigned long parentWindow) override;
    void CloseEditor() override;
    void GetChannelCount(int* count) override;
    void SetSampleRate(float rate) override;
    void SetBlockSize(int frames) override;
    int GetBlockSize() override { return blockSize; }
    int GetNumParameters() override;
    float GetParameter(int index) override;
    void GetParameterDisplay(int index, char* text) override;
    void SetParameter(int index, float value) override;
    void GetParameterName(int index, char* text) override;
    void GetParameterLabel(int index, char* text) override;
    void GetParameterText(int index, char* text) override;
    void Resume() override;
    void Suspend() override;
    void QueueMidiEvent(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                        int deltaFrames) override;
    void ProcessAudio(float** buffers, int frames, VstTimeInfo* transport) override;
    void GetChunkSize(int* size) override;
    void GetChunk(void* out) override;
    void SetChunk(const void* data, int size) override;
    int Idle() override;
    void MouseDown(int h, int v) override;
    void Redraw() override;
    bool IsSynth() override;
    int GetLatency() override;
    float RawGetParameter(int index) override;
    void RawSetParameter(int index, float value) override;
    void RawProcess(float** buffers, int frames) override;
    std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                           float opt) override;
    std::intptr_t DispatchEx(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                             void* ptr, float opt) override;
    VstTimeInfo* GetTimeInfo() override { return &timeInfo; }
    void AllocateBuffers() override;
    void FreeBuffers() override;
    void Reserved() override {}

    // The callback handed to the effect's entry point.
    static VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                  void* ptr, float opt);

    // ProcessAudio that says whether the effect processed the block: false while a state is
    // read or written, without an effect or without frames (the buffers keep their input).
    bool ProcessBlock(float** buffers, int frames);
    // GetChunk that says whether it wrote the payload announced by the last GetChunkSize: an
    // effect whose chunk has changed size since then cannot be saved whole.
    bool SaveChunk(void* out);
    // SetChunk that says whether it restored anything: a payload that is too short, carries
    // no state marker, declares negative counts or would be read past its trailer changes
    // nothing.
    bool RestoreChunk(const void* data, int size);
    int GetIdleCountdown() const { return idleCountdown; }

    // The view-offset flag: while set, the editor is placed 32 pixels higher.
    void SetViewOffset(bool on) { viewOffset = on; }
    bool IsEditorOpen() const { return editorOpen; }
    std::uintptr_t GetChildWindow() const { return childWindow; }
    const ERect& GetEditorRect() const { return editorRect; }
    void childWindowCloseRequested() override;

    bool IsLoaded() const { return loaded; }
    bool IsParameterBlocked(int index) const;
    int GetCurrentProgram() const { return currentProgram; }
    AEffect* GetEffect() const { return effect; }

    // The library-wide guard that stops host-side sets while an automation change from an
    // effect is being forwarded to the host (all instances share it).
    static void RaiseAutomationGuard();
    static void LowerAutomationGuard();

private:
    struct EventBlock {  // VstEvents layout with room for kMaxEvents pointers
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kMaxEvents];
    };

    VstIntPtr answerCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt);
    void readText(VstInt32 opcode, int index, char* text);
    void failToLoad();
    void waitWhileBusy() const;
    void WaitAndMarkChunkInProgress();
    int ProgramStateSize() const;
    ERect DefaultEditorRect() const;
    bool ReadEditorRect(ERect* rect);

    std::atomic<bool> busy{false};
    bool loaded = false;
    bool editorOpen = false;
    bool resumed = false;
    bool ready = false;
    AEffectDispatcherProc entryPoint = nullptr;
    AEffect* effect = nullptr;
    AEffectDispatcherProc dispatcher = nullptr;
    AEffectProcessProc processReplacing = nullptr;
    AEffectSetParameterProc setParameter = nullptr;
    AEffectGetParameterProc getParameter = nullptr;
    std::unique_ptr<EventBlock> eventBlocks[2];
    std::unique_ptr<VstMidiEvent[]> eventRecords[2];
    EventBlock* fillingEvents = nullptr;
    EventBlock* deliveringEvents = nullptr;
    std::atomic<std::int32_t> eventLock{0};
    VstInt32 uniqueID = 0;
    VstTimeInfo timeInfo{};
    ERect editorRect{};
    std::unique_ptr<platform::Module> module;
    unsigned long parentWindow = 0;
    std::uintptr_t childWindow = 0;
    bool viewOffset = false;
    int numInputs = 2, numOutputs = 2;
    int channelCount = 2;
    int numParams = 0;
    std::unique_ptr<std::atomic<std::int32_t>[]> blockedParameters;
    std::atomic<std::int32_t> chunkInProgress{0};
    int editorWidth = 0, editorHeight = 0;
    std::vector<std::vector<float>> workBuffers;
    int currentProgram = 0;
    int idleCountdown = 0;
    bool inIdle = false;
    int announcedChunkSize = 0;
    int blockSize = 0;
    int sampleRate = 0;
    CPluginWrapperCallback* callback = nullptr;
    void* owningProcess;
};
