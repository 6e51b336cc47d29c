// One loaded VST effect as the adapter's processes see it, and the wrapper's report path to
// its owner. The operations keep the order the adapter was designed with; see
// plugin_wrapper.h for which thread calls which.
#pragma once

#include <cstdint>

struct VstTimeInfo;

// Reports from the wrapper to the process that owns it.
class CPluginWrapperCallback {
public:
    virtual ~CPluginWrapperCallback() = default;
    // The effect asked for idle time (audioMasterIdle).
    virtual void OnIdleRequest() = 0;
    // The effect changed parameter `index` itself (its editor), to `value` in [0, 1].
    virtual void OnAutomate(int index, float value) = 0;
};

class CPluginWrapperInterface {
public:
    virtual ~CPluginWrapperInterface() = default;
    virtual void SetCallback(void* owner, CPluginWrapperCallback* callback) = 0;
    virtual void LoadEffect(const char* path) = 0;
    virtual void UnloadEffect() = 0;
    virtual bool GetEditorSize(int* width, int* height) = 0;
    virtual bool OpenEditor(unsigned long parentWindow) = 0;
    virtual void CloseEditor() = 0;
    virtual void GetChannelCount(int* count) = 0;
    virtual void SetSampleRate(float rate) = 0;
    virtual void SetBlockSize(int frames) = 0;
    virtual int GetBlockSize() = 0;
    virtual int GetNumParameters() = 0;
    virtual float GetParameter(int index) = 0;
    virtual void GetParameterDisplay(int index, char* text) = 0;
    virtual void SetParameter(int index, float value) = 0;
    virtual void GetParameterName(int index, char* text) = 0;
    virtual void GetParameterLabel(int index, char* text) = 0;
    virtual void GetParameterText(int index, char* text) = 0;
    virtual void Resume() = 0;
    virtual void Suspend() = 0;
    virtual void QueueMidiEvent(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                int deltaFrames) = 0;
    virtual void ProcessAudio(float** buffers, int frames, VstTimeInfo* transport) = 0;
    virtual void GetChunkSize(int* size) = 0;
    virtual void GetChunk(void* out) = 0;
    virtual void SetChunk(const void* data, int size) = 0;
    // The editor's idle answer while it is open, else the idle countdown.
    virtual int Idle() = 0;
    virtual void MouseDown(int h, int v) = 0;
    virtual void Redraw() = 0;
    virtual bool IsSynth() = 0;
    virtual int GetLatency() = 0;
    virtual float RawGetParameter(int index) = 0;
    virtual void RawSetParameter(int index, float value) = 0;
    virtual void RawProcess(float** buffers, int frames) = 0;
    virtual std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                   void* ptr, float opt) = 0;
    virtual std::intptr_t DispatchEx(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                     void* ptr, float opt) = 0;
    virtual VstTimeInfo* GetTimeInfo() = 0;
    virtual void AllocateBuffers() = 0;
    virtual void FreeBuffers() = 0;
    virtual void Reserved() = 0;
};
