// A plug-in instance as the host sees it: numbered controls (one may be the master bypass),
// registered chunk types, the connections of the render in progress and the sample rate the
// host gave. Built and changed on the host's main thread; `Render` and `RenderBypassed` run on
// the engine's (or offline renderer's) thread and see connections only during the call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adapter/framework/chunk_data.h"
#include "adapter/framework/host_interface.h"
#include "adapter/framework/plugin_control.h"

class CEffectType;

struct CChunkType {
    std::int32_t code;
    std::string name;
    std::int32_t size;
};

class CProcess {
public:
    CProcess(CEffectType* type, double sampleRate);
    virtual ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Controls (main thread, during construction). Numbers run from 1 in adding order.
    std::int32_t AddControl(std::unique_ptr<CPluginControl> control);
    void SetMasterBypassControl(std::int32_t number) { masterBypass = number; }
    std::int32_t GetMasterBypassControl() const { return masterBypass; }
    std::int32_t GetControlCount() const { return static_cast<std::int32_t>(controls.size()); }
    CPluginControl* GetControl(std::int32_t number) const;  // null out of range
    std::int32_t GetControlValue(std::int32_t number) const;
    // Sets the control, tells the host, then `UpdateControlValue`: the path of a change that
    // starts inside the plug-in (automation from the effect's editor). Any thread.
    void RequestControlChange(std::int32_t number, std::int32_t value);

    void RegisterChunkType(std::int32_t code, const std::string& name, std::int32_t size);
    const std::vector<CChunkType>& GetChunkTypes() const { return chunkTypes; }
    // A type other than the controls chunk and "midi" has been registered.
    bool HasExtraChunks() const { return extraChunks; }
    const CChunkType* FindChunkType(std::int32_t code) const;

    double GetSampleRate() const { return sampleRate; }
    CEffectType* GetType() const { return type; }

    // Connections of the render in progress (engine thread, inside Render only).
    TessConnection* GetInputConnection(int index) const;
    TessConnection* GetOutputConnection(int index) const;
    TessConnection* GetKeyInput() const { return io != nullptr ? io->key : nullptr; }

    // Overridables.
    virtual std::int32_t Render(bool bypassed) = 0;
    virtual std::int32_t RenderBypassed();
    // The host (or RequestControlChange) sets a value: store it.
    virtual void SetControlValue(std::int32_t number, std::int32_t value);
    // The algorithm takes over the control's new value.
    virtual void UpdateControlValue(std::int32_t number) { (void)number; }
    virtual void SampleRateChanged(double rate) { (void)rate; }
    virtual TessStatus GetLatency(std::int32_t* frames);
    // Saved state (main thread). `size` is the whole chunk, header included. The framework
    // answers for its controls chunk and for registered types' sizes; a process writes and
    // reads the payloads of its own types.
    virtual TessStatus GetChunkSize(std::int32_t type, std::int32_t* size);
    virtual TessStatus GetChunk(std::int32_t type, unsigned char* chunk, std::int32_t capacity);
    virtual TessStatus SetChunk(std::int32_t type, const unsigned char* chunk, std::int32_t size);

    // The view (user-interface thread).
    virtual void SetViewPort(void* port) { (void)port; }
    virtual void GetViewRect(TessRect* rect) { *rect = TessRect{}; }
    virtual void RedrawView() {}
    virtual void MouseEvent(const TessMouseEvent& event) { (void)event; }
    virtual std::int32_t Idle() { return 0; }
    virtual void ViewOffsetShown() {}
    virtual void ViewOffsetHidden() {}
    void* GetViewPort() const { return viewPort; }

    // Host-facing entries, called by the routine table.
    void HostSetViewPort(void* port);
    std::int32_t HostIdle(bool viewIdle);
    std::int32_t HostRender(TessRenderIo* renderIo, bool hostBypassed);
    TessStatus HostSetControlValue(std::int32_t number, std::int32_t value);
    void HostSampleRateChanged(double rate);

    // Whether the master bypass control is on (engine thread, any time).
    bool IsMasterBypassed() const;
    // The bypass that `Render` is given: the control's state unless the process keeps its
    // own reading of the host's value.
    virtual bool MasterBypassOn() const { return IsMasterBypassed(); }

private:
    CEffectType* type;
    double sampleRate;
    std::vector<std::unique_ptr<CPluginControl>> controls;
    std::int32_t masterBypass = 0;
    std::vector<CChunkType> chunkTypes;
    bool extraChunks = false;
    TessRenderIo* io = nullptr;
    void* viewPort = nullptr;
};

class CEffectProcess : public CProcess {
public:
    using CProcess::CProcess;
};

// A process that the offline renderer can also drive: a pass starts, and the host asks how
// many input frames it must supply for a number of output frames.
class CEffectProcessOL : public CEffectProcess {
public:
    using CEffectProcess::CEffectProcess;
    virtual void OfflinePassStart() {}
    virtual std::int32_t OfflineInputNeed(std::int32_t outputFrames) { return outputFrames; }
};

// Informs the host of a control change (set by the routine table from the host's callbacks).
void NotifyHostControlChanged(CProcess* process, std::int32_t number, std::int32_t value);
void SetHostCallbacks(const TessHostCallbacks* callbacks);
