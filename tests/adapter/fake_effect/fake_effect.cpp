// A stand-in VST effect for the adapter's tests: known display texts, a pure delay of a
// configurable latency, and a record of everything the adapter asked of it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/adapter/fake_effect/fake_effect_control.h"

namespace {

// One control block shared by every instance this library creates: the test's settings apply to
// whichever instance is created next, and the counters add up over all of them.
FakeEffectControl control;

// Per-instance state; the AEffect is embedded, so the host's effect pointer and this object live
// and die together, and effect.object points back here.
struct FakeEffect {
    AEffect effect{};
    audioMasterCallback host = nullptr;
    float programValues[kFakeMaxPrograms][kFakeParameterCount] = {};
    char programNames[kFakeMaxPrograms][kVstMaxProgNameLen + 1] = {};
    int program = 0;
    // Points at the current program's row of programValues, so parameter reads, writes and display
    // texts all act on the selected program; effSetProgram moves it.
    float* values = programValues[0];
    std::vector<unsigned char> chunk;
    // Two delay lines of 65536 samples, one per output channel; the size is exactly the 0xffff
    // mask used in processReplacing, so every masked index is in range.
    std::vector<float> ring[2] = {std::vector<float>(65536, 0.0f), std::vector<float>(65536, 0.0f)};
    // Running sample counter that is never masked itself; because 2^32 is a multiple of 65536, its
    // unsigned wrap-around keeps the masked indices continuous.
    unsigned position = 0;
};

FakeEffect* fakeOf(AEffect* effect) { return static_cast<FakeEffect*>(effect->object); }

// Copies with strcpy and no length, so the caller's buffer must hold the text; a null buffer is
// skipped.
void copyText(void* ptr, const char* text) {
    if (ptr != nullptr) std::strcpy(static_cast<char*>(ptr), text);
}

// Writes at most 64 bytes. Index 0 turns 0.25 into "25.00", index 1 switches at 0.5, and index 2
// maps 0..1 onto 20..20000 (0.5 gives about "632.5"). Any other index prints two decimals and then
// one extra digit, so 0.5 reads "50.009", 0.0 reads "0.001" and 0.25 reads "25.005".
void display(int index, float value, char* text) {
    switch (index) {
        case 0:
            std::snprintf(text, 64, "%.2f", value * 100.0);
            break;
        case 1:
            std::strcpy(text, value < 0.5f ? "Off" : "On");
            break;
        case 2:
            std::snprintf(text, 64, "%.1f", 20.0 * std::pow(1000.0, value));
            break;
        default:
            std::snprintf(text, 64, "%.2f%c", value * 100.0,
                          value == 0.0f   ? '1'
                          : value == 0.5f ? '9'
                                          : '5');
            break;
    }
}

VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) {
    FakeEffect* fake = fakeOf(effect);
    // Only the name, label and display cases use this check; an out-of-range index there still
    // returns 1 but leaves the buffer untouched.
    const bool valid = index >= 0 && index < kFakeParameterCount;
    switch (opcode) {
        // Asks the host for rate, block size and time info while opening, so tests can see what
        // the host already answers at that point; a null time-info pointer leaves openTimeInfoRate
        // at -1.
        case effOpen:
            ++control.opened;
            control.openSampleRate = fake->host(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0);
            control.openBlockSize = fake->host(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0);
            if (auto* time = reinterpret_cast<VstTimeInfo*>(
                    fake->host(effect, audioMasterGetTime, 0, 0, nullptr, 0)))
                control.openTimeInfoRate = time->sampleRate;
            return 0;
        // Deleting the FakeEffect also frees the embedded AEffect, so the effect pointer is dead
        // once this returns; last is cleared only if it was this instance, which stops
        // fakeEffectCallHost from calling into it.
        case effClose:
            ++control.closed;
            if (control.last == effect) control.last = nullptr;
            delete fake;
            return 1;
        case effSetSampleRate:
            control.sampleRate = opt;
            return 1;
        case effSetBlockSize:
            control.blockSize = static_cast<int>(value);
            return 1;
        // A nonzero value is a resume and reports the configured latency as initialDelay, while
        // suspend reports 0; processReplacing delays by initialDelay, so a suspended effect passes
        // its input straight through.
        case effMainsChanged:
            effect->initialDelay = value != 0 ? control.latency : 0;
            return 1;
        case effGetParamName: {
            static const char* const names[] = {"Level", "Switch", "Freq", "Fine"};
            if (valid) copyText(ptr, names[index]);
            return 1;
        }
        case effGetParamLabel: {
            static const char* const labels[] = {"%", "", "Hz", ""};
            if (valid) copyText(ptr, labels[index]);
            return 1;
        }
        case effGetParamDisplay:
            if (valid && ptr != nullptr)
                display(index, fake->values[index], static_cast<char*>(ptr));
            return 1;
        // Out-of-range program numbers are ignored; a valid one repoints values at that program's
        // row, so later parameter calls act on it.
        case effSetProgram:
            if (value >= 0 && value < effect->numPrograms) {
                fake->program = static_cast<int>(value);
                fake->values = fake->programValues[value];
            }
            return 0;
        case effGetProgram:
            return fake->program;
        // strncpy leaves no terminator when the name is kVstMaxProgNameLen characters or longer,
        // hence the explicit zero at the end of the row.
        case effSetProgramName:
            if (ptr != nullptr) {
                std::strncpy(fake->programNames[fake->program], static_cast<const char*>(ptr),
                             kVstMaxProgNameLen);
                fake->programNames[fake->program][kVstMaxProgNameLen] = 0;
            }
            return 0;
        case effGetProgramName:
            // The hook runs before the name is copied, so a test can act in the middle of the
            // adapter's state save.
            if (control.onProgramName != nullptr)
                control.onProgramName(control.onProgramNameContext);
            copyText(ptr, fake->programNames[fake->program]);
            return 0;
        // Hands out the fake's own buffer, which stays valid only until the next effSetChunk
        // replaces the vector's contents; a null ptr gives 0 bytes.
        case effGetChunk:
            if (ptr == nullptr) return 0;
            *static_cast<void**>(ptr) = fake->chunk.data();
            return static_cast<VstIntPtr>(fake->chunk.size());
        // The call is counted even when it is refused; a null buffer or a negative size keeps the
        // old chunk and returns 0, and a size of 0 empties it.
        case effSetChunk:
            ++control.setChunkCalls;
            if (ptr == nullptr || value < 0) return 0;
            fake->chunk.assign(static_cast<unsigned char*>(ptr),
                               static_cast<unsigned char*>(ptr) + value);
            return 1;
        case effProcessEvents:
            control.eventsDelivered += static_cast<VstEvents*>(ptr)->numEvents;
            return 1;
        default:
            return 0;
    }
}

void setParameter(AEffect* effect, VstInt32 index, float value) {
    ++control.setParameterCalls;
    if (index >= 0 && index < kFakeParameterCount) fakeOf(effect)->values[index] = value;
}

float getParameter(AEffect* effect, VstInt32 index) {
    return index >= 0 && index < kFakeParameterCount ? fakeOf(effect)->values[index] : 0.0f;
}

// Frame counts are kept for the first 512 calls only, the size of blockFrames, while processCalls
// keeps counting past that.
void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
    FakeEffect* fake = fakeOf(effect);
    if (control.processCalls < 512) control.blockFrames[control.processCalls] = frames;
    ++control.processCalls;
    // With four or more inputs, channels 2 and 3 are summed as the key signal.
    if (control.numInputs >= 4)
        for (VstInt32 i = 0; i < frames; ++i)
            control.keyMagnitude += std::fabs(inputs[2][i]) + std::fabs(inputs[3][i]);
    // Each sample is written before the delayed one is read, so a latency of 0 returns the current
    // input. With latency 64 at position 100, the write index is 100 and the read index 36; at
    // position 10 the read index wraps to 65482, which still holds the initial zeros.
    const unsigned latency = static_cast<unsigned>(effect->initialDelay);
    for (VstInt32 i = 0; i < frames; ++i) {
        const unsigned write = fake->position & 0xffff;
        const unsigned read = (fake->position - latency) & 0xffff;
        fake->ring[0][write] = inputs[0][i];
        fake->ring[1][write] = inputs[1][i];
        outputs[0][i] = fake->ring[0][read];
        outputs[1][i] = 0.5f * fake->ring[1][read];
        ++fake->position;
    }
}

// The four host queries are made with a null effect, before any instance exists, and happen even
// when returnNull makes creation fail.
AEffect* create(audioMasterCallback host) {
    control.host = host;
    control.entryVersion = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0);
    control.entryBlockSize = host(nullptr, audioMasterGetBlockSize, 0, 0, nullptr, 0);
    control.entrySampleRate = host(nullptr, audioMasterGetSampleRate, 0, 0, nullptr, 0);
    control.entryCurrentId = host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0);
    if (control.returnNull) return nullptr;
    auto* fake = new FakeEffect();
    fake->host = host;
    AEffect& effect = fake->effect;
    effect.magic = control.badMagic ? fourCharCode("Nope") : kEffectMagic;
    effect.dispatcher = control.noDispatcher ? nullptr : &dispatcher;
    effect.setParameter = &setParameter;
    effect.getParameter = &getParameter;
    effect.processReplacing = &processReplacing;
    effect.numParams = kFakeParameterCount;
    // Clamps the requested count to 1..kFakeMaxPrograms: 0 becomes 1 and 40 becomes 32.
    effect.numPrograms = control.numPrograms < 1                  ? 1
                         : control.numPrograms > kFakeMaxPrograms ? kFakeMaxPrograms
                                                                  : control.numPrograms;
    // Every one of the kFakeMaxPrograms rows is filled whatever numPrograms is, with names
    // numbered from 1.
    for (int g = 0; g < kFakeMaxPrograms; ++g) {
        const float defaults[kFakeParameterCount] = {0.25f, 0.0f, 0.5f, 0.5f};
        std::memcpy(fake->programValues[g], defaults, sizeof defaults);
        std::snprintf(fake->programNames[g], sizeof fake->programNames[g], "Program %d", g + 1);
    }
    effect.numInputs = control.numInputs;
    effect.numOutputs = control.numOutputs;
    effect.flags = effFlagsCanReplacing;
    // Byte i is chunkSeed + i modulo 256, so seed 250 with size 10 gives 250..255 and then 0..3.
    if (control.chunkSize > 0) {
        effect.flags |= effFlagsProgramChunks;
        for (int i = 0; i < control.chunkSize; ++i)
            fake->chunk.push_back(static_cast<unsigned char>(control.chunkSeed + i));
    }
    effect.uniqueID = fourCharCode("FaKe");
    effect.object = fake;
    control.last = &effect;
    // No host can close an effect with the wrong magic or without a dispatcher, so nothing
    // would ever free it: the fake keeps those and frees them when it is unloaded.
    static std::vector<std::unique_ptr<FakeEffect>> unclosable;
    if (control.badMagic || control.noDispatcher) unclosable.emplace_back(fake);
    return &effect;
}

}  // namespace

extern "C" {

// Exported so that a test which opened the same library file can find and configure this one
// control block.
__attribute__((visibility("default"))) FakeEffectControl* fakeEffectControl() { return &control; }

// Calls the host callback as the last effect created, as its editor would.
__attribute__((visibility("default"))) VstIntPtr fakeEffectCallHost(VstInt32 opcode, VstInt32 index,
                                                                    VstIntPtr value, void* ptr,
                                                                    float opt) {
    // -12345 signals that no effect is current: none was created, or the last one was closed.
    if (control.last == nullptr || control.host == nullptr) return -12345;
    return control.host(control.last, opcode, index, value, ptr, opt);
}

#ifdef FAKE_ENTRY_MAIN_ONLY
__attribute__((visibility("default"))) AEffect* Main(audioMasterCallback host) {
    return create(host);
}
#else
// The asm label exports this function under the symbol main; the FAKE_ENTRY_MAIN_ONLY build
// exports Main instead.
AEffect* fakeMain(audioMasterCallback host) __asm__("main");
__attribute__((visibility("default"))) AEffect* fakeMain(audioMasterCallback host) {
    return create(host);
}
#endif
}
