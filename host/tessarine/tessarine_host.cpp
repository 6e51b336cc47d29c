/*
 * Hosts a plug-in library the way the host does. The engine and extension libraries are loaded
 * first, then the plug-in, and after that the plug-in is reached only through its exports and the
 * routines its descriptor proc hands out. Each wrapper call looks up its routine by selector on
 * every call and returns a neutral fallback when the library does not provide it. PlugInLibrary
 * keeps raw pointers to its live HostedProcess objects so that the control-change callback can
 * route reports to the right one. Because every HostedProcess dereferences its library when it is
 * destroyed, the processes must be destroyed before the PlugInLibrary.
 */
#include "host/tessarine/tessarine_host.h"

#include <algorithm>
#include <cstring>

#include "platform/module.h"

namespace tessarine {

std::string codeText(std::int32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<std::uint32_t>(code) >> shift) & 0xff);
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

std::unique_ptr<PlugInLibrary> PlugInLibrary::open(const std::string& libraryPath,
                                                   const std::string& engineFolder,
                                                   std::string* error) {
    // On any early return the unique_ptr runs the destructor, which unloads whatever modules were
    // already opened.
    std::unique_ptr<PlugInLibrary> host(new PlugInLibrary());
    host->libraryPath = libraryPath;
    std::string reason;
    // The engine and its extension are in the process before any plug-in, as in the host.
    host->engine = platform::Module::open(engineFolder + "/libVAE.so", &reason);
    if (host->engine == nullptr) {
        if (error != nullptr) *error = "cannot load the engine library: " + reason;
        return nullptr;
    }
    host->extension = platform::Module::open(engineFolder + "/libQuextra.so", &reason);
    if (host->extension == nullptr) {
        if (error != nullptr) *error = "cannot load the extension library: " + reason;
        return nullptr;
    }
    host->library = platform::Module::open(libraryPath, &reason);
    if (host->library == nullptr) {
        if (error != nullptr) *error = "cannot load the plug-in: " + reason;
        return nullptr;
    }
    using Take = std::int32_t (*)(TessPlugInOpenProc*, TessPlugInCloseProc*);
    // When the engine exports this simulator hook, it fills in the open and close procedures the
    // library registered. Without the hook both stay null, and the extra open here and the close
    // in the destructor are skipped.
    if (auto take = reinterpret_cast<Take>(host->engine->symbol("VAESimTakeRegistration")))
        take(&host->openProc, &host->closeProc);

    host->getRoutine = reinterpret_cast<TessGetRoutineDescriptorProc>(
        host->library->symbol("_PI_GetRoutineDescriptor"));
    const auto openLibrary =
        reinterpret_cast<TessWinPlugInOpenProc>(host->library->symbol("WinPlugInOpen"));
    // All three exports are required before anything in the library is called.
    if (host->getRoutine == nullptr || openLibrary == nullptr ||
        host->library->symbol("WinPlugInClose") == nullptr) {
        if (error != nullptr) *error = libraryPath + " is not a Tessarine plug-in";
        return nullptr;
    }
    const std::int32_t status = openLibrary(kTessInterfaceVersion);
    // This is set before the status is checked, so the destructor, which runs when a failed host
    // is dropped, still calls WinPlugInClose.
    host->opened = true;
    if (status != 0) {
        if (error != nullptr)
            *error = "the plug-in failed to initialise (" + std::to_string(status) + ")";
        return nullptr;
    }
    // The engine then calls the routine the library registered (a second, counted open).
    if (host->openProc != nullptr && host->openProc() != 0) {
        if (error != nullptr) *error = "the plug-in's open routine failed";
        return nullptr;
    }
    if (auto setCallbacks = reinterpret_cast<TessSetHostCallbacksRoutine>(
            host->routine(kRoutineSetHostCallbacks))) {
        // The library receives this object as context together with the static controlChanged,
        // which routes its reports to the matching HostedProcess.
        const TessHostCallbacks callbacks{host.get(), &PlugInLibrary::controlChanged};
        setCallbacks(&callbacks);
    }
    return host;
}

PlugInLibrary::~PlugInLibrary() {
    if (library != nullptr) {
        // Clearing the callbacks first keeps the library from calling back into an object that is
        // being destroyed.
        if (auto setCallbacks =
                reinterpret_cast<TessSetHostCallbacksRoutine>(routine(kRoutineSetHostCallbacks)))
            setCallbacks(nullptr);
        if (openProc != nullptr && closeProc != nullptr) closeProc();
        if (opened)
            if (auto close =
                    reinterpret_cast<TessWinPlugInCloseProc>(library->symbol("WinPlugInClose")))
                close();
    }
    // Modules are unloaded in the reverse order of loading, the plug-in first and the engine last.
    library.reset();
    extension.reset();
    engine.reset();
}

void* PlugInLibrary::routine(std::int32_t selector) const {
    void* found = nullptr;
    // The result stays null when there is no descriptor proc or when the library leaves the
    // pointer unwritten for this selector.
    if (getRoutine != nullptr) getRoutine(selector, &found);
    return found;
}

void PlugInLibrary::setMaximumQuantum(std::int32_t frames) {
    using Set = void (*)(std::int32_t);
    // Without the engine hook this does nothing.
    if (auto set = reinterpret_cast<Set>(engine->symbol("VAESimSetMaximumKELMQuantum")))
        set(frames);
}

void PlugInLibrary::setQuantumGestalt(std::int32_t answer) {
    using Set = void (*)(std::int32_t, std::int32_t);
    if (auto set = reinterpret_cast<Set>(engine->symbol("VAESimSetGestalt")))
        set(0x76717461 /* "vqta" */, answer);
}

std::vector<std::string> PlugInLibrary::registeredResourceFiles() const {
    using Count = std::int32_t (*)();
    using Entry = bool (*)(std::int32_t, char*, std::int32_t);
    const auto count = reinterpret_cast<Count>(extension->symbol("QuextraSimResourceFileCount"));
    const auto entry = reinterpret_cast<Entry>(extension->symbol("QuextraSimResourceFile"));
    std::vector<std::string> files;
    if (count == nullptr || entry == nullptr) return files;
    // count() is called again on each pass. Each path arrives truncated to fit the 4096-byte
    // buffer and ends with a terminating zero.
    for (std::int32_t i = 0; i < count(); ++i) {
        char path[4096];
        if (entry(i, path, sizeof path)) files.emplace_back(path);
    }
    return files;
}

TessGroupInfo PlugInLibrary::group() const {
    TessGroupInfo info{};
    if (auto get = reinterpret_cast<TessGetGroupInfoRoutine>(routine(kRoutineGetGroupInfo)))
        get(&info);
    return info;
}

std::vector<TessTypeInfo> PlugInLibrary::types() const {
    std::vector<TessTypeInfo> found;
    const auto get = reinterpret_cast<TessGetTypeInfoRoutine>(routine(kRoutineGetTypeInfo));
    if (get == nullptr) return found;
    // group() is queried again on each pass. Entries whose lookup fails are dropped, so later
    // types move down in the list.
    for (std::int32_t index = 0; index < group().typeCount; ++index) {
        TessTypeInfo info{};
        if (get(index, &info) == kTessNoError) found.push_back(info);
    }
    return found;
}

// Returns a position in the filtered list from types(). It equals the library's own index only
// when no earlier entry failed.
int PlugInLibrary::typeIndex(std::int32_t plugInCode) const {
    const std::vector<TessTypeInfo> all = types();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].plugInCode == plugInCode) return static_cast<int>(i);
    return -1;
}

std::string PlugInLibrary::versionText() const {
    char text[256] = {};
    const auto get = reinterpret_cast<TessGetVersionTextRoutine>(routine(kRoutineGetVersionText));
    if (get == nullptr || get(text, sizeof text) != kTessNoError) return {};
    // The first byte holds the length. For example, {3,'a','b','c'} gives "abc". A 256-byte buffer
    // fits any one-byte length.
    return std::string(text + 1, static_cast<unsigned char>(text[0]));
}

std::string PlugInLibrary::settingsBaseName(TessProcess process) const {
    char text[512] = {};
    const auto get =
        reinterpret_cast<TessGetSettingsBaseNameRoutine>(routine(kRoutineGetSettingsBaseName));
    if (get == nullptr || get(process, text, sizeof text) != kTessNoError) return {};
    return text;
}

std::unique_ptr<HostedProcess> PlugInLibrary::createProcess(int typeIndex, double sampleRate,
                                                            TessStatus* status) {
    // A missing routine counts as kTessFailed, and a null handle counts as failure even when the
    // routine reports success.
    const auto create = reinterpret_cast<TessCreateProcessRoutine>(routine(kRoutineCreateProcess));
    TessProcess process = nullptr;
    const TessStatus result =
        create != nullptr ? create(typeIndex, sampleRate, &process) : kTessFailed;
    if (status != nullptr) *status = result;
    if (result != kTessNoError || process == nullptr) return nullptr;
    std::unique_ptr<HostedProcess> hosted(new HostedProcess(this, process));
    std::lock_guard<std::mutex> hold(processesLock);
    // The process is registered under the lock so that controlChanged, which may run on another
    // thread, sees a consistent list.
    processes.push_back(hosted.get());
    return hosted;
}

void PlugInLibrary::forget(HostedProcess* process) {
    std::lock_guard<std::mutex> hold(processesLock);
    processes.erase(std::remove(processes.begin(), processes.end(), process), processes.end());
}

// Locks the process list first and each process's change list second. reportedChanges takes only
// the second lock, so the two orders cannot deadlock.
void PlugInLibrary::controlChanged(void* context, TessProcess process, std::int32_t number,
                                   std::int32_t value) {
    auto* host = static_cast<PlugInLibrary*>(context);
    std::lock_guard<std::mutex> hold(host->processesLock);
    for (HostedProcess* hosted : host->processes)
        if (hosted->process == process) {
            std::lock_guard<std::mutex> holdChanges(hosted->changesLock);
            hosted->changes.push_back({number, value});
        }
}

HostedProcess::~HostedProcess() {
    // The process leaves the library's list before it is destroyed, so a report that arrives
    // during destruction is no longer routed to this object.
    library->forget(this);
    if (auto destroy = get<TessDestroyProcessRoutine>(kRoutineDestroyProcess)) destroy(process);
}

std::int32_t HostedProcess::controlCount() const {
    const auto count = get<TessGetControlCountRoutine>(kRoutineGetControlCount);
    return count != nullptr ? count(process) : 0;
}

TessControlInfo HostedProcess::controlInfo(std::int32_t number) const {
    TessControlInfo info{};
    if (auto getInfo = get<TessGetControlInfoRoutine>(kRoutineGetControlInfo))
        getInfo(process, number, &info);
    return info;
}

std::int32_t HostedProcess::controlValue(std::int32_t number) const {
    std::int32_t value = 0;
    if (auto getValue = get<TessGetControlValueRoutine>(kRoutineGetControlValue))
        getValue(process, number, &value);
    return value;
}

TessStatus HostedProcess::setControl(std::int32_t number, std::int32_t value) {
    const auto set = get<TessSetControlValueRoutine>(kRoutineSetControlValue);
    return set != nullptr ? set(process, number, value) : kTessNotHandled;
}

std::string HostedProcess::controlText(std::int32_t number, std::int32_t value,
                                       int capacity) const {
    // The buffer holds at least one zeroed byte. The result stops at the first terminating zero.
    std::vector<char> text(static_cast<std::size_t>(std::max(capacity, 1)), 0);
    const auto getText = get<TessGetControlTextRoutine>(kRoutineGetControlText);
    if (getText == nullptr ||
        getText(process, number, value, text.data(), capacity) != kTessNoError)
        return {};
    return text.data();
}

std::string HostedProcess::controlUnit(std::int32_t number) const {
    char text[256] = {};
    const auto getUnit = get<TessGetControlUnitRoutine>(kRoutineGetControlUnit);
    if (getUnit == nullptr || getUnit(process, number, text, sizeof text) != kTessNoError)
        return {};
    return text;
}

std::int32_t HostedProcess::controlNumber(const std::string& firstLine) const {
    // Control numbers run from 1 up to the count inclusive. Only the part of the name before the
    // first '\n' is compared, or the whole name when it has none.
    for (std::int32_t number = 1; number <= controlCount(); ++number) {
        const std::string name = controlInfo(number).name;
        if (name.substr(0, name.find('\n')) == firstLine) return number;
    }
    return 0;
}

std::int32_t HostedProcess::renderIo(TessRenderIo* io, bool bypassed) {
    const auto routine = get<TessRenderRoutine>(bypassed ? kRoutineRenderBypassed : kRoutineRender);
    // With no routine, 0 frames are reported.
    return routine != nullptr ? routine(process, io) : 0;
}

std::int32_t HostedProcess::render(const float* const* inputs, int inputCount,
                                   float* const* outputs, int outputCount, std::int32_t frames,
                                   const float* key) {
    TessRenderIo io{};
    // Counts are clamped to between 1 and 2, so each array must hold at least one valid pointer
    // even when 0 is passed.
    io.inputCount = std::clamp(inputCount, 1, 2);
    io.outputCount = std::clamp(outputCount, 1, 2);
    for (int i = 0; i < io.inputCount; ++i) io.inputs[i] = {const_cast<float*>(inputs[i]), frames};
    for (int i = 0; i < io.outputCount; ++i) io.outputs[i] = {outputs[i], frames};
    // The key connection lives on this stack frame. io.key points to it only for the length of the
    // render call.
    TessConnection keyConnection{const_cast<float*>(key), frames};
    io.key = key != nullptr ? &keyConnection : nullptr;
    return renderIo(&io, false);
}

std::int32_t HostedProcess::renderBypassed(const float* const* inputs, int inputCount,
                                           float* const* outputs, int outputCount,
                                           std::int32_t frames) {
    TessRenderIo io{};
    io.inputCount = std::clamp(inputCount, 1, 2);
    io.outputCount = std::clamp(outputCount, 1, 2);
    for (int i = 0; i < io.inputCount; ++i) io.inputs[i] = {const_cast<float*>(inputs[i]), frames};
    for (int i = 0; i < io.outputCount; ++i) io.outputs[i] = {outputs[i], frames};
    return renderIo(&io, true);
}

TessStatus HostedProcess::latency(std::int32_t* frames) const {
    const auto getLatency = get<TessGetLatencyRoutine>(kRoutineGetLatency);
    return getLatency != nullptr ? getLatency(process, frames) : kTessNotHandled;
}

TessStatus HostedProcess::sampleRateChanged(double rate) {
    const auto changed = get<TessSampleRateChangedRoutine>(kRoutineSampleRateChanged);
    return changed != nullptr ? changed(process, rate) : kTessNotHandled;
}

TessStatus HostedProcess::offlinePassStart() {
    const auto start = get<TessOfflinePassStartRoutine>(kRoutineOfflinePassStart);
    return start != nullptr ? start(process) : kTessNotHandled;
}

std::int32_t HostedProcess::offlineInputNeed(std::int32_t outputFrames) const {
    const auto need = get<TessOfflineInputNeedRoutine>(kRoutineOfflineInputNeed);
    // Without the routine, each output frame is assumed to need one input frame.
    return need != nullptr ? need(process, outputFrames) : outputFrames;
}

std::vector<std::pair<std::int32_t, std::string>> HostedProcess::chunkTypes() const {
    std::vector<std::pair<std::int32_t, std::string>> found;
    const auto count = get<TessGetChunkTypeCountRoutine>(kRoutineGetChunkTypeCount);
    const auto entry = get<TessGetChunkTypeRoutine>(kRoutineGetChunkType);
    if (count == nullptr || entry == nullptr) return found;
    for (std::int32_t i = 0; i < count(process); ++i) {
        std::int32_t code = 0;
        char name[128] = {};
        // Types whose lookup fails are left out. Each name arrives within the 128-byte buffer.
        if (entry(process, i, &code, name, sizeof name) == kTessNoError)
            found.emplace_back(code, name);
    }
    return found;
}

std::int32_t HostedProcess::chunkSize(std::int32_t type) const {
    const auto size = get<TessGetChunkSizeRoutine>(kRoutineGetChunkSize);
    std::int32_t total = 0;
    if (size == nullptr || size(process, type, &total) != kTessNoError) return 0;
    return total;
}

std::vector<unsigned char> HostedProcess::saveChunk(std::int32_t type) const {
    const auto save = get<TessGetChunkRoutine>(kRoutineGetChunk);
    const std::int32_t total = chunkSize(type);
    // A size of 0 also covers a refused size query, so both return empty.
    if (save == nullptr || total <= 0) return {};
    std::vector<unsigned char> chunk(static_cast<std::size_t>(total), 0);
    if (save(process, type, chunk.data(), total) != kTessNoError) return {};
    // The header states what was written; never more than was allocated.
    std::int32_t written = 0;
    // The first four bytes are read as the count actually written. For example, a total of 100
    // with a header of 40 returns the first 40 bytes, header included.
    std::memcpy(&written, chunk.data(), sizeof written);
    if (written < 0 || written > total) return {};
    chunk.resize(static_cast<std::size_t>(written));
    return chunk;
}

TessStatus HostedProcess::loadChunk(std::int32_t type, const std::vector<unsigned char>& chunk) {
    const auto load = get<TessSetChunkRoutine>(kRoutineSetChunk);
    if (load == nullptr) return kTessNotHandled;
    // An empty chunk is passed as a null pointer with size 0.
    return load(process, type, chunk.empty() ? nullptr : chunk.data(),
                static_cast<std::int32_t>(chunk.size()));
}

std::vector<SavedChunk> HostedProcess::saveState() const {
    std::vector<SavedChunk> state;
    // Every listed type is saved, so a refused type is stored with empty bytes.
    for (const auto& [type, name] : chunkTypes()) state.push_back({type, saveChunk(type)});
    return state;
}

bool HostedProcess::loadState(const std::vector<SavedChunk>& state) {
    // The controls first, the effect's own state last: its values are exact, where the
    // controls hold them at the host's 32-bit resolution.
    bool restored = true;
    // The first pass loads only chunks of type 0x656c636b and the second pass loads every other
    // type. Each chunk is loaded in exactly one pass.
    for (const bool controls : {true, false})
        for (const SavedChunk& chunk : state)
            if ((chunk.type == 0x656c636b) == controls)
                restored = loadChunk(chunk.type, chunk.bytes) == kTessNoError && restored;
    return restored;
}

TessStatus HostedProcess::setViewPort(ViewPort* port) {
    const auto set = get<TessSetViewPortRoutine>(kRoutineSetViewPort);
    return set != nullptr ? set(process, port) : kTessNotHandled;
}

TessRect HostedProcess::viewRect() const {
    const auto query = get<TessGetViewRectRoutine>(kRoutineGetViewRect);
    TessRect rect{};
    // A zero rectangle is returned when the routine is missing.
    if (query != nullptr) query(process, &rect);
    return rect;
}

TessStatus HostedProcess::redrawView() {
    const auto redraw = get<TessRedrawViewRoutine>(kRoutineRedrawView);
    return redraw != nullptr ? redraw(process) : kTessNotHandled;
}

TessStatus HostedProcess::mouseEvent(std::int32_t kind, std::int32_t h, std::int32_t v) {
    const auto mouse = get<TessMouseEventRoutine>(kRoutineMouseEvent);
    const TessMouseEvent event{kind, h, v};
    return mouse != nullptr ? mouse(process, &event) : kTessNotHandled;
}

std::int32_t HostedProcess::idle() {
    const auto run = get<TessIdleRoutine>(kRoutineIdle);
    return run != nullptr ? run(process) : 0;
}

std::int32_t HostedProcess::viewIdle() {
    const auto run = get<TessIdleRoutine>(kRoutineViewIdle);
    return run != nullptr ? run(process) : 0;
}

TessStatus HostedProcess::setViewOffset(bool on) {
    const auto set = get<TessSetViewOffsetRoutine>(kRoutineSetViewOffset);
    // The flag is passed to the plug-in as 1 or 0.
    return set != nullptr ? set(process, on ? 1 : 0) : kTessNotHandled;
}

std::vector<ControlChange> HostedProcess::reportedChanges() const {
    std::lock_guard<std::mutex> hold(changesLock);
    // Returns a copy taken under the lock, so the caller can read it while new reports keep
    // arriving.
    return changes;
}

void HostedProcess::clearReportedChanges() {
    std::lock_guard<std::mutex> hold(changesLock);
    changes.clear();
}

}  // namespace tessarine
