// The Tessarine host simulator as a library: loads the stand-in engine and extension libraries,
// then a plug-in library (wrapper.so) exactly as the host does, and drives it only through its
// four exports and the routines they hand out. Used by tessarine-host, the tests and the
// benchmark. Not real-time safe except `render` and `renderBypassed`.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "adapter/framework/host_interface.h"

namespace platform {
class Module;
}

namespace tessarine {

class HostedProcess;

// A view port as the extension library (libQuextra.so) hands it out: an X11 window.
struct ViewPort {
    unsigned long window;
};

struct SavedChunk {
    std::int32_t type;
    std::vector<unsigned char> bytes;
};

struct ControlChange {
    std::int32_t number;
    std::int32_t value;
};

class PlugInLibrary {
public:
    // Loads libVAE.so and libQuextra.so from `engineFolder`, then the plug-in library, calls
    // WinPlugInOpen(73) and the open routine the library registered with the engine. Null with
    // the reason in `error` when anything fails.
    static std::unique_ptr<PlugInLibrary> open(const std::string& libraryPath,
                                               const std::string& engineFolder, std::string* error);
    ~PlugInLibrary();
    PlugInLibrary(const PlugInLibrary&) = delete;
    PlugInLibrary& operator=(const PlugInLibrary&) = delete;

    // Engine answers (set before creating processes).
    void setMaximumQuantum(std::int32_t frames);
    void setQuantumGestalt(std::int32_t answer);

    const std::string& path() const { return libraryPath; }
    bool registeredOpenClose() const { return openProc != nullptr; }
    std::vector<std::string> registeredResourceFiles() const;
    TessGroupInfo group() const;
    std::vector<TessTypeInfo> types() const;
    // The version text (the length-prefixed string, without its length byte).
    std::string versionText() const;
    std::string settingsBaseName(TessProcess process = nullptr) const;
    // The index of the type with `plugInCode`, or -1.
    int typeIndex(std::int32_t plugInCode) const;

    std::unique_ptr<HostedProcess> createProcess(int typeIndex, double sampleRate,
                                                 TessStatus* status = nullptr);
    void* routine(std::int32_t selector) const;

private:
    friend class HostedProcess;

    struct SavedChunk {
        std::int32_t type;
        std::vector<unsigned char> bytes;
    };
    PlugInLibrary() = default;
    static void controlChanged(void* context, TessProcess process, std::int32_t number,
                               std::int32_t value);
    void forget(HostedProcess* process);

    std::string libraryPath;
    std::unique_ptr<platform::Module> engine, extension, library;
    TessGetRoutineDescriptorProc getRoutine = nullptr;
    TessPlugInCloseProc closeProc = nullptr;
    TessPlugInOpenProc openProc = nullptr;
    bool opened = false;
    mutable std::mutex processesLock;
    std::vector<HostedProcess*> processes;
};

// One plug-in instance. The host's view: numbered controls, a render call with connections.
class HostedProcess {
public:
    ~HostedProcess();
    HostedProcess(const HostedProcess&) = delete;
    HostedProcess& operator=(const HostedProcess&) = delete;

    TessProcess handle() const { return process; }
    std::int32_t controlCount() const;
    TessControlInfo controlInfo(std::int32_t number) const;
    std::int32_t controlValue(std::int32_t number) const;
    TessStatus setControl(std::int32_t number, std::int32_t value);
    std::string controlText(std::int32_t number, std::int32_t value, int capacity = 64) const;
    std::string controlUnit(std::int32_t number) const;
    // The control whose name's first line is `firstLine`, or 0.
    std::int32_t controlNumber(const std::string& firstLine) const;

    // Renders `frames` frames; inputs and outputs hold one (mono) or two pointers. `key` is
    // the selected key input or null. Returns the frames produced.
    std::int32_t render(const float* const* inputs, int inputCount, float* const* outputs,
                        int outputCount, std::int32_t frames, const float* key = nullptr);
    std::int32_t renderBypassed(const float* const* inputs, int inputCount, float* const* outputs,
                                int outputCount, std::int32_t frames);
    std::int32_t renderIo(TessRenderIo* io, bool bypassed);

    TessStatus latency(std::int32_t* frames) const;
    TessStatus sampleRateChanged(double rate);
    TessStatus offlinePassStart();
    std::int32_t offlineInputNeed(std::int32_t outputFrames) const;
    std::vector<std::pair<std::int32_t, std::string>> chunkTypes() const;
    // Saved state: a chunk's whole size (0 when refused), the chunk as saved (empty when
    // refused), and a restore. `saveState` / `loadState` do every registered type, as the
    // host does with a project.
    std::int32_t chunkSize(std::int32_t type) const;
    std::vector<unsigned char> saveChunk(std::int32_t type) const;
    TessStatus loadChunk(std::int32_t type, const std::vector<unsigned char>& chunk);
    std::vector<SavedChunk> saveState() const;
    bool loadState(const std::vector<SavedChunk>& state);

    // The plug-in's view in the host's plug-in window (user-interface thread).
    TessStatus setViewPort(ViewPort* port);
    TessRect viewRect() const;
    TessStatus redrawView();
    TessStatus mouseEvent(std::int32_t kind, std::int32_t h, std::int32_t v);
    std::int32_t idle();
    std::int32_t viewIdle();
    TessStatus setViewOffset(bool on);

    // Control changes the plug-in reported (automation from the effect).
    std::vector<ControlChange> reportedChanges() const;
    void clearReportedChanges();

private:
    friend class PlugInLibrary;
    HostedProcess(PlugInLibrary* library, TessProcess process)
        : library(library), process(process) {}
    template <typename Routine>
    Routine get(TessRoutineSelector selector) const {
        return reinterpret_cast<Routine>(library->routine(selector));
    }

    PlugInLibrary* library;
    TessProcess process;
    mutable std::mutex changesLock;
    std::vector<ControlChange> changes;
};

// Four-character code as text ("KCVm").
std::string codeText(std::int32_t code);

}  // namespace tessarine
