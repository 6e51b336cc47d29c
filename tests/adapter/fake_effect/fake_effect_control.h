// What the adapter's tests set and read in the stand-in effect (fake_effect.cpp). The test
// opens the same library file the adapter loads, finds `fakeEffectControl` and configures the
// next instance before the adapter creates it.
#pragma once

#include <cstdint>

#include "vst/aeffect.h"

struct FakeEffectControl {
    // Set by the test before an instance is created.
    int latency = 64;  // reported at resume, as the real effect does
    int numInputs = 2;
    int numOutputs = 2;
    bool returnNull = false;
    bool badMagic = false;
    bool noDispatcher = false;
    int numPrograms = 1;  // at most kFakeMaxPrograms
    // Above 0: the effect keeps its state in a chunk of this many bytes (effFlagsProgramChunks),
    // byte i holding chunkSeed + i until a chunk is set.
    int chunkSize = 0;
    unsigned char chunkSeed = 0;
    // Called whenever a program name is read, as the adapter does while it saves a state.
    void (*onProgramName)(void* context) = nullptr;
    void* onProgramNameContext = nullptr;

    // Recorded by the effect.
    AEffect* last = nullptr;
    audioMasterCallback host = nullptr;
    VstIntPtr entryVersion = -1, entryBlockSize = -1, entrySampleRate = -1, entryCurrentId = -1;
    VstIntPtr openSampleRate = -1, openBlockSize = -1;
    double openTimeInfoRate = -1;
    int opened = 0, closed = 0;
    float sampleRate = 0;
    int blockSize = 0;
    int setParameterCalls = 0;
    int processCalls = 0;
    int blockFrames[512] = {};  // frame counts of the first 512 processReplacing calls
    double keyMagnitude = 0;    // sum of |sample| over both key channels
    int eventsDelivered = 0;
    int setChunkCalls = 0;
};

extern "C" {
using FakeEffectControlProc = FakeEffectControl* (*)();
using FakeEffectCallHostProc = VstIntPtr (*)(VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                             void* ptr, float opt);
}

// The parameters: 0 "Level" reads 0.00 .. 100.00 "%"; 1 "Switch" reads "Off" below 0.5 and
// "On" from 0.5; 2 "Freq" is logarithmic, 20 Hz .. 20 kHz; 3 "Fine" is 0 .. 100 with a third
// decimal that is not on the line. Channel 0 is the input delayed by the latency, channel 1
// the same at half level.
constexpr int kFakeParameterCount = 4;
// Each program has its own name and values; program names are up to 24 characters.
constexpr int kFakeMaxPrograms = 32;
