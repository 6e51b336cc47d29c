/*
 * Hosts one VST2 effect from a shared library inside the adapter. LoadEffect opens the module,
 * calls its entry with HostCallback, caches the effect's function pointers and sets loaded, which
 * nearly every other method checks first. QueueMidiEvent writes MIDI into one of two event blocks,
 * and ProcessBlock swaps the blocks under a spin lock before handing the full one to the effect.
 * The busy flag, raised for the length of ProcessBlock, and chunkInProgress, raised while state is
 * saved or restored by walking programs, keep the audio path and the state path off the effect at
 * the same time. Saved state ends with an 8-byte big-endian trailer: a marker and the current
 * program.
 */
#include "adapter/plugin_wrapper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/x11_view_port.h"

namespace {

// Answered for audioMasterCurrentId.
constexpr VstInt32 kAdapterProductCode = fourCharCode("KCv2");
constexpr const char* kVendorString = "Kytheral";
constexpr const char* kProductString = "Vst2Kelm";
constexpr int kMaxBlockSize = 65536;
// Any request with this opcode is answered 1, whether or not a wrapper is found.
constexpr VstInt32 kAudioMasterVendorSpecific = 35;

// One reply to audioMasterCanDo: the text the effect asks about and the answer given for it.
struct CanDoEntry {
    const char* text;
    int answer;
};
// Looked up in order; the sentinel's -1 ends the search and is never returned.
constexpr CanDoEntry kCanDoTable[] = {
    {"sendVstEvents", 1},
    {"sendVstMidiEvent", 1},
    {"sendVstTimeInfo", 1},
    {"receiveVstEvents", 0},
    {"receiveVstMidiEvent", 0},
    {"receiveVstTimeInfo", 0},
    {"reportConnectionChanges", 0},
    {"acceptIOChanges", 0},
    {"sizeWindow", 1},
    {"asyncProcessing", 0},
    {"offline", 0},
    {"supplyIdle", 1},
    {"supportShell", 0},
    {"end", -1},
};

// Null or unknown text answers 0, the same as a listed no: "sizeWindow" gives 1, while "offline"
// and an unlisted text both give 0.
VstIntPtr canDo(const char* text) {
    if (text == nullptr) return 0;
    for (const CanDoEntry& entry : kCanDoTable) {
        if (entry.answer == -1) break;
        if (std::strcmp(entry.text, text) == 0) return entry.answer;
    }
    return 0;
}

// Shared by every wrapper in the library. While it is raised, SetParameter drops each call,
// including the calls a record restore makes.
std::atomic<bool> automationGuard{false};
// Wrappers alive in the library (main thread): the child window class lives as long as any.
int wrapperCount = 0;

// Copies the text with its terminating zero into the effect's buffer; a null pointer gets nothing.
void copyText(const char* source, void* ptr) {
    if (ptr != nullptr) std::strcpy(static_cast<char*>(ptr), source);
}

}  // namespace

void CPluginWrapper::RaiseAutomationGuard() { automationGuard.store(true); }
void CPluginWrapper::LowerAutomationGuard() { automationGuard.store(false); }

// The first wrapper alive registers the child window class. Each of the two event blocks points at
// its own zeroed array of kMaxEvents MIDI records, so queuing an event fills a record in place and
// never allocates.
CPluginWrapper::CPluginWrapper(void* owningProcess) : owningProcess(owningProcess) {
    if (wrapperCount++ == 0) platform::registerChildWindowClass();
    for (int block = 0; block < 2; ++block) {
        eventBlocks[block] = std::make_unique<EventBlock>();
        eventRecords[block] = std::make_unique<VstMidiEvent[]>(kMaxEvents);
        std::memset(eventRecords[block].get(), 0, sizeof(VstMidiEvent) * kMaxEvents);
        eventBlocks[block]->numEvents = 0;
        eventBlocks[block]->reserved = 0;
        for (int i = 0; i < kMaxEvents; ++i)
            eventBlocks[block]->events[i] =
                reinterpret_cast<VstEvent*>(&eventRecords[block][static_cast<std::size_t>(i)]);
    }
    // Producers fill one block while the other is the one last handed to the effect; ProcessBlock
    // swaps the two.
    fillingEvents = eventBlocks[0].get();
    deliveringEvents = eventBlocks[1].get();
    // The fixed transport answered to audioMasterGetTime: 120 BPM in 4/4 at position 0, with only
    // tempo and position marked valid.
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.ppqPos = 0.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstPpqPosValid | kVstTempoValid;
}

// The editor is closed and the effect suspended while the dispatcher still exists, before
// unloading clears it. The window class goes away with the last wrapper.
CPluginWrapper::~CPluginWrapper() {
    if (editorOpen) CloseEditor();
    if (resumed) Suspend();
    if (loaded || module != nullptr) UnloadEffect();
    FreeBuffers();
    if (--wrapperCount == 0) platform::unregisterChildWindowClass();
}

void CPluginWrapper::SetCallback(void* owner, CPluginWrapperCallback* ownerCallback) {
    (void)owner;  // the owner itself is not kept
    callback = ownerCallback;
}

// Leaves loaded false and the module closed, so every guarded method stays inert until a later
// load succeeds.
void CPluginWrapper::failToLoad() {
    module.reset();
    entryPoint = nullptr;
    platform::showErrorMessage("", kCoreLibFailedMessage);
}

// Any effect already held is closed first. The entry point is looked up as "main", then as "Main".
void CPluginWrapper::LoadEffect(const char* path) {
    if (loaded || module != nullptr) UnloadEffect();
    std::string error;
    if (path != nullptr) module = platform::Module::open(path, &error);
    if (module == nullptr) return failToLoad();
    void* entry = module->symbol("main");
    if (entry == nullptr) entry = module->symbol("Main");
    if (entry == nullptr) return failToLoad();
    entryPoint = reinterpret_cast<AEffectDispatcherProc>(entry);
    // The VST entry point has the host callback as its only argument.
    using EntryProc = AEffect* (*)(audioMasterCallback);
    AEffect* created = reinterpret_cast<EntryProc>(entry)(&CPluginWrapper::HostCallback);
    if (created == nullptr) return failToLoad();

    if (created->dispatcher != nullptr) {
        // resvd1 carries this wrapper so HostCallback can route the effect's later callbacks to
        // answerCallback.
        created->resvd1 = reinterpret_cast<VstIntPtr>(this);
        if (created->magic == kEffectMagic) {
            effect = created;
            dispatcher = created->dispatcher;
            processReplacing = created->processReplacing;
            setParameter = created->setParameter;
            getParameter = created->getParameter;
            // The effect is opened and given a default rate of 44100 Hz before any host setting
            // arrives.
            dispatcher(effect, effOpen, 0, 0, nullptr, 0);
            dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
            loaded = true;
            uniqueID = effect->uniqueID;
            numInputs = effect->numInputs;
            numOutputs = effect->numOutputs;
            // A negative parameter count is taken as 0, so the blocked-parameter array is never
            // sized negative.
            numParams = effect->numParams > 0 ? effect->numParams : 0;
            blockedParameters =
                std::make_unique<std::atomic<std::int32_t>[]>(static_cast<std::size_t>(numParams));
            for (int i = 0; i < numParams; ++i) blockedParameters[static_cast<std::size_t>(i)] = 0;
            // There are at least two channels: 1 in and 1 out give 2, and 0 in and 6 out give 6.
            channelCount = numInputs > numOutputs ? numInputs : numOutputs;
            if (channelCount < 2) channelCount = 2;
        }
    }
    // Set even when the dispatcher or magic check rejected the effect; loaded then stays false.
    // ready is what audioMasterUpdateDisplay checks before it queries the program.
    ready = true;
}

// Yields until ProcessBlock clears busy. The acquire load pairs with ProcessBlock's release
// stores, so what the audio thread wrote is visible afterwards.
void CPluginWrapper::waitWhileBusy() const {
    while (busy.load(std::memory_order_acquire)) std::this_thread::yield();
}

// The editor and processing are stopped and the audio thread is waited out before effClose, so
// processReplacing never runs on a closed effect. The module goes last because the cached pointers
// point into it.
void CPluginWrapper::UnloadEffect() {
    if (editorOpen) CloseEditor();
    if (resumed) Suspend();
    waitWhileBusy();
    if (effect != nullptr && dispatcher != nullptr) dispatcher(effect, effClose, 0, 0, nullptr, 0);
    effect = nullptr;
    dispatcher = nullptr;
    processReplacing = nullptr;
    setParameter = nullptr;
    getParameter = nullptr;
    loaded = false;
    numParams = 0;
    blockedParameters.reset();
    module.reset();
    entryPoint = nullptr;
}

namespace {

constexpr const char* kChildWindowTitle = "PluginWindow";
// Added to the editor rectangle's top and bottom when viewOffset is set, which raises the editor
// that many pixels above the parent's bottom edge.
constexpr int kViewOffsetPixels = 32;

}  // namespace

// Used for effects without their own editor: 480 pixels wide and 60 high per row of six
// parameters. For example, 13 parameters give 3 rows and 180 pixels, and 0 parameters count as 1
// and give 60. It reads the effect, so it needs one loaded.
ERect CPluginWrapper::DefaultEditorRect() const {
    ERect rect{};
    const int params = effect->numParams > 0 ? effect->numParams : 1;
    rect.right = 480;
    rect.bottom = static_cast<VstInt16>(60 * ((params - 1) / 6 + 1));
    return rect;
}

// effEditGetRect makes the effect store a pointer to its own rectangle in answer. The rectangle is
// copied out, and an effect that leaves the pointer null gives false.
bool CPluginWrapper::ReadEditorRect(ERect* rect) {
    ERect* answer = nullptr;
    Dispatch(effEditGetRect, 0, 0, &answer, 0);
    if (answer == nullptr) return false;
    *rect = *answer;
    return true;
}

// Both outputs are zeroed first, so every failure leaves 0 by 0.
bool CPluginWrapper::GetEditorSize(int* width, int* height) {
    if (width == nullptr || height == nullptr) return false;
    *width = 0;
    *height = 0;
    if (!loaded) return false;
    ERect rect{};
    if ((effect->flags & effFlagsHasEditor) == 0) {
        rect = DefaultEditorRect();
    } else if (childWindow != 0) {
        if (!ReadEditorRect(&rect)) return false;
    } else {
        // The host asks before the window exists: open the editor once in a throw-away window.
        const std::uintptr_t temporary =
            platform::createChildWindow(0, kChildWindowTitle, 0, 30, 5, 5);
        // Even when no window could be made, the rectangle is still read, for effects that know it
        // without being opened.
        if (temporary != 0) Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(temporary), 0);
        const bool read = ReadEditorRect(&rect);
        if (temporary != 0) {
            Dispatch(effEditClose, 0, 0, nullptr, 0);
            platform::destroyChildWindow(temporary);
        }
        if (!read) return false;
    }
    // The right and bottom edges, not the differences from left and top.
    *width = rect.right;
    *height = rect.bottom;
    return true;
}

// The parent is remembered even when opening fails. A second call while the editor is open only
// restarts the idle countdown.
bool CPluginWrapper::OpenEditor(unsigned long parent) {
    parentWindow = parent;
    if (!loaded) return false;
    if (editorOpen) {
        idleCountdown = 2;
        return true;
    }
    int parentWidth = 0, parentHeight = 0;
    // A parent without a readable client size fails before any window is made.
    if (parent == 0 || !platform::windowClientSize(parent, &parentWidth, &parentHeight))
        return false;
    childWindow = platform::createChildWindow(parent, kChildWindowTitle, 0, 30, 5, 5);
    if (childWindow == 0) return false;
    platform::setChildWindowOwner(childWindow, this);
    ERect rect{};
    if ((effect->flags & effFlagsHasEditor) != 0) {
        Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(childWindow), 0);
        // The rectangle stays all zero if the effect gives none.
        ReadEditorRect(&rect);
    } else {
        rect = DefaultEditorRect();
    }
    editorRect = rect;
    if (viewOffset) {
        editorRect.top = static_cast<VstInt16>(editorRect.top + kViewOffsetPixels);
        editorRect.bottom = static_cast<VstInt16>(editorRect.bottom + kViewOffsetPixels);
    }
    const int w = editorRect.right - editorRect.left;
    const int h = editorRect.bottom - editorRect.top;
    // The editor is centred across and pinned to the bottom. A 600 by 400 parent and a 480 by 300
    // editor at the origin give x 60 and y 100; with viewOffset, y is 68 and the editor's bottom
    // edge sits 32 pixels above the parent's. An editor wider than its parent starts at x 0.
    const int x = parentWidth > w ? (parentWidth - w) / 2 : 0;
    const int y = parentHeight - editorRect.bottom;
    platform::placeChildWindow(childWindow, x, y, w, h);
    editorWidth = w;
    editorHeight = h;
    // The effect gets one idle call before the window is shown, and then the window is asked to
    // repaint.
    Dispatch(effEditIdle, 0, 0, nullptr, 0);
    platform::showChildWindow(childWindow);
    platform::invalidateChildWindow(childWindow);
    editorOpen = true;
    // Each Idle call lowers this countdown by one, down to 0. It is what Idle answers when no
    // editor is open.
    idleCountdown = 2;
    return true;
}

// childWindow is cleared, so GetEditorSize falls back to a temporary window again.
void CPluginWrapper::CloseEditor() {
    if (!editorOpen) return;
    Dispatch(effEditClose, 0, 0, nullptr, 0);
    platform::destroyChildWindow(childWindow);
    childWindow = 0;
    editorOpen = false;
}

// Lets a close request on the child window shut the editor the same way the host's close does.
void CPluginWrapper::childWindowCloseRequested() { CloseEditor(); }

void CPluginWrapper::GetChannelCount(int* count) {
    if (count != nullptr) *count = channelCount;
}

// Rates outside 15000 to 200000 Hz become 44100, and so does NaN, which fails both comparisons:
// 8000 gives 44100, while 48000 stays. The integer copy answers audioMasterGetSampleRate.
void CPluginWrapper::SetSampleRate(float rate) {
    if (!(rate >= 15000.0f && rate <= 200000.0f)) rate = 44100.0f;
    timeInfo.sampleRate = rate;
    sampleRate = static_cast<int>(rate);
    if (loaded) Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

// The size is clamped to 1..65536 frames, and then the work buffers are rebuilt as channelCount by
// blockSize. The channel count is therefore the loaded effect's only if LoadEffect ran first.
void CPluginWrapper::SetBlockSize(int frames) {
    FreeBuffers();
    if (frames < 1) frames = 1;
    if (frames > kMaxBlockSize) frames = kMaxBlockSize;
    blockSize = frames;
    if (loaded) Dispatch(effSetBlockSize, frames, frames, nullptr, 0);
    AllocateBuffers();
}

int CPluginWrapper::GetNumParameters() { return loaded ? numParams : 0; }

// Gives 0.0 when no effect is loaded or the index is out of range.
float CPluginWrapper::GetParameter(int index) {
    if (!loaded || index < 0 || index >= numParams || getParameter == nullptr) return 0.0f;
    return getParameter(effect, index);
}

// The buffer has 64 bytes beyond kParameterTextSize, room for an effect that writes past it. The
// result is cut at kParameterTextSize - 1 characters, so the caller's buffer needs
// kParameterTextSize bytes. With no effect loaded, or an index out of range, the text is empty.
void CPluginWrapper::readText(VstInt32 opcode, int index, char* text) {
    if (text == nullptr) return;
    text[0] = 0;
    if (!loaded || index < 0 || index >= numParams) return;
    // The effect writes into a zeroed text of our own; the caller gets at most what it holds.
    char buffer[kParameterTextSize + 64] = {};
    Dispatch(opcode, index, 0, buffer, 0);
    buffer[kParameterTextSize - 1] = 0;
    std::strcpy(text, buffer);
}

void CPluginWrapper::GetParameterDisplay(int index, char* text) {
    readText(effGetParamDisplay, index, text);
}
void CPluginWrapper::GetParameterName(int index, char* text) {
    readText(effGetParamName, index, text);
}
void CPluginWrapper::GetParameterLabel(int index, char* text) {
    readText(effGetParamLabel, index, text);
}
// Asks the same opcode as GetParameterDisplay.
void CPluginWrapper::GetParameterText(int index, char* text) {
    readText(effGetParamDisplay, index, text);
}

// A parameter becomes blocked when the effect automates it with a value outside [0, 1]. The mark
// stays until the effect is unloaded.
bool CPluginWrapper::IsParameterBlocked(int index) const {
    return loaded && index >= 0 && index < numParams &&
           blockedParameters[static_cast<std::size_t>(index)].load(std::memory_order_relaxed) != 0;
}

// Every gate drops the call silently. A value of 1.7 is sent as 1.0, NaN is dropped, and a value
// equal to the effect's current one is not sent again.
void CPluginWrapper::SetParameter(int index, float value) {
    if (automationGuard.load(std::memory_order_relaxed)) return;
    if (!loaded || index < 0 || index >= numParams || IsParameterBlocked(index)) return;
    // What a VST host may send: a finite value in [0, 1].
    if (!std::isfinite(value)) return;
    if (value < 0.0f) value = 0.0f;
    if (value > 1.0f) value = 1.0f;
    if (getParameter != nullptr && getParameter(effect, index) == value) return;
    if (setParameter != nullptr) setParameter(effect, index, value);
}

// resumed is tracked even with no effect loaded, so the destructor and UnloadEffect suspend only
// what was resumed.
void CPluginWrapper::Resume() {
    if (loaded) Dispatch(effMainsChanged, 1, 1, nullptr, 0);
    resumed = true;
}

void CPluginWrapper::Suspend() {
    if (loaded) Dispatch(effMainsChanged, 0, 0, nullptr, 0);
    resumed = false;
}

// The spin lock is held only while one record is written, which keeps ProcessBlock's own spin
// short. Events past kMaxEvents in one block are dropped until the next swap.
void CPluginWrapper::QueueMidiEvent(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                    std::uint8_t b3, int deltaFrames) {
    while (eventLock.exchange(1, std::memory_order_acquire) != 0) std::this_thread::yield();
    EventBlock* block = fillingEvents;
    if (block->numEvents < kMaxEvents) {
        // Points into the block's preallocated record array, set up by the constructor.
        auto* event = reinterpret_cast<VstMidiEvent*>(block->events[block->numEvents]);
        std::memset(event, 0, sizeof *event);
        event->type = kVstMidiType;
        event->byteSize = sizeof(VstMidiEvent);
        event->deltaFrames = deltaFrames;
        event->midiData[0] = static_cast<char>(b0);
        event->midiData[1] = static_cast<char>(b1);
        event->midiData[2] = static_cast<char>(b2);
        event->midiData[3] = static_cast<char>(b3);
        ++block->numEvents;
    }
    eventLock.store(0, std::memory_order_release);
}

void CPluginWrapper::ProcessAudio(float** buffers, int frames, VstTimeInfo* transport) {
    (void)transport;  // the effect always sees the fixed tempo and position
    ProcessBlock(buffers, frames);
}

bool CPluginWrapper::ProcessBlock(float** buffers, int frames) {
    // Sequentially consistent: the state bridge sets its flag and then reads `busy`, and
    // neither side may see the other's old value.
    busy.store(true);
    // While a chunk save or restore is in progress, the block is skipped: the buffers are
    // untouched and the queued events wait for a later block.
    if (chunkInProgress.load() != 0 || !loaded || buffers == nullptr || frames <= 0) {
        busy.store(false, std::memory_order_release);
        return false;
    }
    // Spins only while a producer writes one event: a few instructions.
    while (eventLock.exchange(1, std::memory_order_acquire) != 0) {
    }
    // Events queued since the last block are delivered. Producers now fill the other block, which
    // was emptied at the end of the previous call.
    EventBlock* swapped = fillingEvents;
    fillingEvents = deliveringEvents;
    deliveringEvents = swapped;
    eventLock.store(0, std::memory_order_release);
    if (deliveringEvents->numEvents > 0) Dispatch(effProcessEvents, 0, 0, deliveringEvents, 0);
    RawProcess(buffers, frames);
    // The transport-changed flag is cleared after each block.
    timeInfo.flags &= ~kVstTransportChanged;
    // Emptied only after processing, so the block is ready to be filled after the next swap.
    deliveringEvents->numEvents = 0;
    busy.store(false, std::memory_order_release);
    return true;
}

namespace {

// Written as the trailer marker on save; a restore also accepts kOldStateMarker.
constexpr std::uint32_t kStateMarker = 0x2001;
constexpr std::uint32_t kOldStateMarker = 0x2000;
// Each program record starts with a zero-padded name of this many bytes.
constexpr int kProgramNameBytes = 64;

// Most significant byte first: 0x2001 is written as 00 00 20 01.
void putBigEndian(unsigned char* to, std::uint32_t value) {
    to[0] = static_cast<unsigned char>(value >> 24);
    to[1] = static_cast<unsigned char>(value >> 16);
    to[2] = static_cast<unsigned char>(value >> 8);
    to[3] = static_cast<unsigned char>(value);
}

std::uint32_t getBigEndian(const unsigned char* from) {
    return static_cast<std::uint32_t>(from[0]) << 24 | static_cast<std::uint32_t>(from[1]) << 16 |
           static_cast<std::uint32_t>(from[2]) << 8 | static_cast<std::uint32_t>(from[3]);
}

// The float's bits are stored as a big-endian word. getFloat reverses this, so a value comes back
// bit for bit.
void putFloat(unsigned char* to, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putBigEndian(to, bits);
}

float getFloat(const unsigned char* from) {
    const std::uint32_t bits = getBigEndian(from);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// Gives the size of a record-layout save: an 8-byte count header, then per program a 64-byte name
// and 4 bytes per parameter, then an 8-byte trailer. With 10 parameters and 4 programs, (10 + 16)
// * 4 * 4 + 16 = 432 = 8 + 4 * 104 + 8. The sum is computed in 64 bits and capped at INT32_MAX -
// 1024.
int CPluginWrapper::ProgramStateSize() const {
    if (!loaded) return 8;
    const std::int64_t params = effect->numParams > 0 ? effect->numParams : 0;
    const std::int64_t programs = effect->numPrograms > 0 ? effect->numPrograms : 0;
    const std::int64_t size = (params + 16) * programs * 4 + 16;
    return size > INT32_MAX - 1024 ? INT32_MAX - 1024 : static_cast<int>(size);
}

void CPluginWrapper::GetChunkSize(int* size) {
    if (size == nullptr) return;
    int announced = ProgramStateSize();
    // An effect keeping its state in chunks is asked first: its chunk and the trailer fill
    // the payload exactly, so a restore finds the trailer at the end.
    if (loaded && (effect->flags & effFlagsProgramChunks) != 0) {
        void* data = nullptr;
        const std::intptr_t bytes = Dispatch(effGetChunk, 0, 0, &data, 0);
        const bool usable = data != nullptr && bytes > 0 && bytes <= INT32_MAX - 1024 - 8;
        // A chunk that is missing, empty or too large is announced as 8 bytes, the trailer alone.
        announced = usable ? static_cast<int>(bytes + 8) : 8;
    }
    // Kept for SaveChunk, which writes a chunk only if it still has exactly this size.
    announcedChunkSize = announced;
    *size = announced;
}

// Once the flag is set, ProcessBlock refuses every block until the caller clears chunkInProgress.
void CPluginWrapper::WaitAndMarkChunkInProgress() {
    waitWhileBusy();
    chunkInProgress.store(1);
    // ProcessAudio may have read the flag just before it was set.
    waitWhileBusy();
}

void CPluginWrapper::GetChunk(void* out) { SaveChunk(out); }

// The caller's buffer must hold the size GetChunkSize announced. For chunk effects, the chunk is
// copied and the trailer follows, and audio is not held off.
bool CPluginWrapper::SaveChunk(void* out) {
    if (!loaded || out == nullptr) return false;
    auto* bytes = static_cast<unsigned char*>(out);
    currentProgram = static_cast<int>(Dispatch(effGetProgram, 0, 0, nullptr, 0));
    if ((effect->flags & effFlagsProgramChunks) != 0) {
        void* data = nullptr;
        std::intptr_t length = Dispatch(effGetChunk, 0, 0, &data, 0);
        if (data == nullptr || length <= 0) length = 0;
        // Exactly what was announced, or nothing: a chunk of another size would put the
        // trailer where a restore does not look for it.
        if (length + 8 != announcedChunkSize) return false;
        if (length > 0) std::memcpy(bytes, data, static_cast<std::size_t>(length));
        putBigEndian(bytes + length, kStateMarker);
        putBigEndian(bytes + length + 4, static_cast<std::uint32_t>(currentProgram));
        return true;
    }
    // In the record layout, walking the programs changes the effect's current program, so audio is
    // held off until that program is put back.
    WaitAndMarkChunkInProgress();
    const int params = effect->numParams > 0 ? effect->numParams : 0;
    const int programs = effect->numPrograms > 0 ? effect->numPrograms : 0;
    // The header holds the parameter and program counts, big-endian.
    putBigEndian(bytes, static_cast<std::uint32_t>(params));
    putBigEndian(bytes + 4, static_cast<std::uint32_t>(programs));
    unsigned char* at = bytes + 8;
    for (int program = 0; program < programs; ++program) {
        Dispatch(effSetProgram, 0, program, nullptr, 0);
        char name[kParameterTextSize] = {};
        Dispatch(effGetProgramName, 0, 0, name, 0);
        std::memset(at, 0, kProgramNameBytes);
        // Names are cut to 63 bytes and padded with zeros to 64.
        std::memcpy(at, name, strnlen(name, kProgramNameBytes - 1));
        at += kProgramNameBytes;
        for (int index = 0; index < params; ++index, at += 4)
            putFloat(at, getParameter != nullptr ? getParameter(effect, index) : 0.0f);
    }
    // The program that was current before the save is selected again, and the trailer records it.
    Dispatch(effSetProgram, 0, currentProgram, nullptr, 0);
    putBigEndian(at, kStateMarker);
    putBigEndian(at + 4, static_cast<std::uint32_t>(currentProgram));
    chunkInProgress.store(0, std::memory_order_release);
    return true;
}

void CPluginWrapper::SetChunk(const void* data, int size) { RestoreChunk(data, size); }

bool CPluginWrapper::RestoreChunk(const void* data, int size) {
    if (!loaded || data == nullptr || size < 12) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The trailer is the last 8 bytes, whatever lies between it and the records.
    const std::uint32_t marker = getBigEndian(bytes + size - 8);
    if (marker != kStateMarker && marker != kOldStateMarker) return false;
    const auto program = static_cast<std::int32_t>(getBigEndian(bytes + size - 4));
    const bool programChunks = (effect->flags & effFlagsProgramChunks) != 0;
    const int loadedPrograms = effect->numPrograms > 0 ? effect->numPrograms : 0;
    // A stored current program the effect lacks leaves it on the program it was on, not on
    // the last one walked through.
    int selected = static_cast<int>(Dispatch(effGetProgram, 0, 0, nullptr, 0));
    // The marker only decides whether the data is accepted. Which layout is read depends on the
    // loaded effect's own chunk flag.
    if (!programChunks) {
        // Checked before anything changes: every byte the restore reads lies before the
        // trailer, so nothing is read past the payload and nothing is half restored.
        const auto storedParams = static_cast<std::int32_t>(getBigEndian(bytes));
        const auto storedPrograms = static_cast<std::int32_t>(getBigEndian(bytes + 4));
        if (storedParams < 0 || storedPrograms < 0) return false;
        // The stride uses the stored parameter count, so stored values beyond the effect's own
        // count are skipped over.
        const std::int64_t record = kProgramNameBytes + 4 * static_cast<std::int64_t>(storedParams);
        const int params = std::min(storedParams, effect->numParams > 0 ? effect->numParams : 0);
        const int programs = std::min(storedPrograms, loadedPrograms);
        const std::int64_t recordsEnd = static_cast<std::int64_t>(size) - 8;
        if (programs > 0) {
            // The last record read starts (programs - 1) records in; divided rather than
            // multiplied, as a huge stored count would overflow the product.
            const std::int64_t room = recordsEnd - 8 - kProgramNameBytes - 4 * params;
            // With 10 stored parameters and 4 programs in 432 bytes, room is 424 - 8 - 64 - 40 =
            // 312, and 312 / 3 = 104 is exactly one record, so the data passes. With 431 bytes the
            // quotient is 103 and the data is refused.
            if (room < 0 || (programs > 1 && record > room / (programs - 1))) return false;
        }
        WaitAndMarkChunkInProgress();
        const unsigned char* at = bytes + 8;
        for (int g = 0; g < programs; ++g, at += record) {
            Dispatch(effSetProgram, 0, g, nullptr, 0);
            char name[kProgramNameBytes + 1] = {};
            std::memcpy(name, at, kProgramNameBytes);
            Dispatch(effSetProgramName, 0, 0, name, 0);
            // Values go through SetParameter, so they are clamped, and they are skipped for
            // blocked parameters or while the automation guard is raised.
            for (int index = 0; index < params; ++index)
                SetParameter(index, getFloat(at + kProgramNameBytes + 4 * index));
        }
        chunkInProgress.store(0, std::memory_order_release);
    } else {
        // The effect gets everything before the trailer: size - 8 bytes from the start.
        Dispatch(effSetChunk, 0, size - 8, const_cast<void*>(data), 0);
    }
    WaitAndMarkChunkInProgress();
    // The stored program is used only if the effect has it.
    if (program >= 0 && program < loadedPrograms) selected = program;
    Dispatch(effSetProgram, 0, selected, nullptr, 0);
    currentProgram = selected;
    chunkInProgress.store(0, std::memory_order_release);
    // Restarts the idle countdown, as opening the editor does.
    idleCountdown = 2;
    return true;
}

// Lowers the countdown by one, down to 0. With an editor open, Idle returns the effect's
// effEditIdle answer instead of the countdown.
int CPluginWrapper::Idle() {
    // An effect asking for idle time from inside its own idle is not idled again within it.
    if (inIdle) return idleCountdown;
    inIdle = true;
    // Our child windows' close requests arrive here: the host's idle is our message loop.
    platform::dispatchChildWindowEvents();
    if (idleCountdown > 0) --idleCountdown;
    const int result =
        editorOpen ? static_cast<int>(Dispatch(effEditIdle, 0, 0, nullptr, 0)) : idleCountdown;
    inIdle = false;
    return result;
}

void CPluginWrapper::MouseDown(int h, int v) {
    (void)h;
    (void)v;
}

// Asks the child window to repaint; childWindow is 0 when no editor is open.
void CPluginWrapper::Redraw() { platform::invalidateChildWindow(childWindow); }

bool CPluginWrapper::IsSynth() { return loaded && (effect->flags & effFlagsIsSynth) != 0; }

int CPluginWrapper::GetLatency() { return loaded ? effect->initialDelay : 0; }

// The raw calls pass the index straight through, with none of the range checks, clamping or
// blocking that GetParameter and SetParameter apply.
float CPluginWrapper::RawGetParameter(int index) {
    return loaded && getParameter != nullptr ? getParameter(effect, index) : 0.0f;
}

void CPluginWrapper::RawSetParameter(int index, float value) {
    if (loaded && setParameter != nullptr) setParameter(effect, index, value);
}

// The same buffers go in as input and output, so the effect processes in place.
void CPluginWrapper::RawProcess(float** buffers, int frames) {
    if (loaded && processReplacing != nullptr) processReplacing(effect, buffers, buffers, frames);
}

// With no effect, every opcode answers 0, which callers read as program 0 or as an empty reply.
std::intptr_t CPluginWrapper::Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt) {
    if (effect == nullptr || dispatcher == nullptr) return 0;
    return dispatcher(effect, opcode, index, value, ptr, opt);
}

std::intptr_t CPluginWrapper::DispatchEx(std::int32_t opcode, std::int32_t index,
                                         std::intptr_t value, void* ptr, float opt) {
    return Dispatch(opcode, index, value, ptr, opt);
}

// Builds channelCount vectors of blockSize zeros each.
void CPluginWrapper::AllocateBuffers() {
    workBuffers.assign(static_cast<std::size_t>(channelCount),
                       std::vector<float>(static_cast<std::size_t>(blockSize), 0.0f));
}

void CPluginWrapper::FreeBuffers() { workBuffers.clear(); }

// Static, because the effect holds only a plain function pointer. The fixed answers come first and
// need no wrapper. Pins 0 and 1 report 0 and every other pin reports 1. Without a wrapper, the
// sample rate is 44100 and the block size 1024.
VstIntPtr CPluginWrapper::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                       VstIntPtr value, void* ptr, float opt) {
    CPluginWrapper* wrapper =
        effect != nullptr ? reinterpret_cast<CPluginWrapper*>(effect->resvd1) : nullptr;
    switch (opcode) {
        case audioMasterVersion:
            return 2;
        case audioMasterCurrentId:
            return kAdapterProductCode;
        case audioMasterPinConnected:
            return index == 0 || index == 1 ? 0 : 1;
        case audioMasterGetSampleRate:
            return wrapper != nullptr ? wrapper->sampleRate : 44100;
        case audioMasterGetBlockSize:
            return wrapper != nullptr ? wrapper->blockSize : 1024;
        case audioMasterGetVendorString:
            copyText(kVendorString, ptr);
            return 0;
        case audioMasterGetProductString:
            copyText(kProductString, ptr);
            return 0;
        case kAudioMasterVendorSpecific:
            return 1;
        case audioMasterCanDo:
            return canDo(static_cast<const char*>(ptr));
        default:
            break;
    }
    // Every other opcode needs the wrapper found in resvd1; without one it answers 0.
    if (wrapper == nullptr) return 0;
    return wrapper->answerCallback(opcode, index, value, ptr, opt);
}

VstIntPtr CPluginWrapper::answerCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt) {
    (void)value;
    (void)ptr;
    switch (opcode) {
        case audioMasterAutomate:
            // An in-range value is reported to the owner's callback. An out-of-range one instead
            // blocks the parameter against later SetParameter calls.
            if (opt >= 0.0f && opt <= 1.0f) {
                if (callback != nullptr) callback->OnAutomate(index, opt);
            } else if (loaded && index >= 0 && index < numParams) {
                blockedParameters[static_cast<std::size_t>(index)].store(1);
            }
            return 0;
        case audioMasterIdle:
            if (callback != nullptr) callback->OnIdleRequest();
            return 0;
        case audioMasterGetTime:
            // Returns a pointer to this wrapper's own time info, valid while the wrapper lives.
            return reinterpret_cast<VstIntPtr>(&timeInfo);
        case audioMasterUpdateDisplay:
            // The current program is refreshed only once loading has finished.
            if (ready) currentProgram = static_cast<int>(Dispatch(effGetProgram, 0, 0, nullptr, 0));
            return 0;
        default:
            return 0;
    }
}
