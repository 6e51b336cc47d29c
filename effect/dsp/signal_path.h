// The effect's signal path: work buffers, oversamplers, filter memories, rings, envelopes, the
// seven kernels and the meters. Knows nothing of the plug-in interface.
//
// Threads. Settings (SignalSettings: values, dynamics, coefficients) are written only by the
// parameter side, on any thread and on several at once: it computes a whole block and
// `publish`es it, and asks for clearing or resetting with `requestResets`; both are lock-free
// and never allocate. State (rings, envelopes, filter memories, meters) is written only by the
// audio thread: `process` takes the newest settings and carries out the requested resets at
// every sub-block boundary, then runs the kernels, which read settings and write back state
// only. While processing is stopped (suspend, resume, a new rate, tests) the state routines
// below may be called directly, and `takeSettings` hands over at once. Everything is
// allocated in the constructor.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/dsp/meter_fields.h"
#include "effect/dsp/metering.h"
#include "effect/dsp/oversampler.h"
#include "effect/dsp/settings_exchange.h"
#include "effect/dsp/signal_settings.h"
#include "effect/dsp/sliding_maximum.h"
#include "effect/model/core_configuration.h"

// What a parameter change asks the audio thread to clear or reset.
enum SignalReset : unsigned {
    ClearBuffersReset = 1,     // rings, maxima, work buffers, over flags
    FilterStatesReset = 2,     // envelopes, channel and smoothing filter memories
    OversamplersReset = 4,     // oversampler histories
    VuFiltersReset = 8,        // VU filter memories
};

class SignalPath {
public:
    static constexpr int kSubBlock = 64;
    static constexpr int kDetectorRings = 16;
    static constexpr int kEnvelopes = 8;
    static constexpr double kEnvelopeStart = 0.0001;

    // Rings are allocated at the core's capacities; without oversampling there is no
    // oversampling delay and no matching delay.
    explicit SignalPath(const model::CoreConfiguration& core = model::kMainCore);
    ~SignalPath();
    SignalPath(const SignalPath&) = delete;
    SignalPath& operator=(const SignalPath&) = delete;

    MeterFields meters;

    // Ring sizes and latency depend only on the core and the host rate.
    static int delayRingSize(double sampleRate, const model::CoreConfiguration& core = model::kMainCore);
    static int detectorRingSize(double sampleRate, const model::CoreConfiguration& core = model::kMainCore);
    static int latencySamples(double sampleRate, const model::CoreConfiguration& core = model::kMainCore);
    const model::CoreConfiguration& configuration() const { return core; }
    // Bytes of processing memory this path allocated (rings and oversamplers' histories).
    std::size_t ringMemoryBytes() const;

    // ---- Parameter side: any thread, lock-free, no allocation.
    // A ticket for a change: take it after storing the parameter, before computing settings.
    std::uint64_t nextChange() { return exchange.nextChange(); }
    void publish(const SignalSettings& settings, std::uint64_t change) { exchange.publish(settings, change); }
    void publish(const SignalSettings& settings) { publish(settings, nextChange()); }
    // Bits of SignalReset, carried out by the audio thread at its next sub-block boundary.
    void requestResets(unsigned resets) { pendingResets.fetch_or(resets, std::memory_order_release); }

    // ---- Audio thread, or while processing is stopped.
    // Takes the newest published settings, then carries out the requested resets.
    void takeSettings();
    // The settings the kernels run with.
    const SignalSettings& settings() const { return active; }
    const DynamicsValues& dynamics() const { return active.dynamics; }

    // ---- State routines: the audio thread runs them for requestResets; suspend, resume and
    // tests call them directly while processing is stopped.
    void clearBuffers();
    void resetFilterStates();
    void resetOversamplers();
    // Resume: ring write indices back to their start for the rate's ring sizes.
    void resetRingPositions(double sampleRate);
    // Suspend: VU filters reset; meter values, over counters and PPM smoothing zeroed.
    void resetVuFilters();
    void resetMeterValues();

    // One host block. Channel pointers are resolved by the caller (never null); a block of 0
    // frames still raises the over flags.
    void process(const float* inL, const float* inR, float* outL, float* outR, int frames,
                 double sampleRate);
    void process(const double* inL, const double* inR, double* outL, double* outR, int frames,
                 double sampleRate);

    // The AVX build of the kernels and of the oversamplers' filter loop runs where the processor
    // has AVX; both give the same bits.
    // Tests turn it off to compare the two.
    void useVectorKernels(bool on) {
        vectorKernels = on && vectorKernelsAvailable();
        oversamplerLeft->useVectorFilter(on);
        oversamplerRight->useVectorFilter(on);
    }
    static bool vectorKernelsAvailable();

private:
    enum class Layout { Mono, Linked, Unlinked };

    template <typename Sample>
    void processBlock(const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int frames,
                      double sampleRate);
    void runKernel(int frames, double processingRate);

    // The seven kernels; each reads the input work buffers and fills both output buffers.
    void processThrough(int frames, const MeterSetup& meter);
    void processSingleMono(int frames, const MeterSetup& meter);
    void processSingleLinked(int frames, const MeterSetup& meter);
    void processSingleUnlinked(int frames, const MeterSetup& meter);
    void processMultiMono(int frames, const MeterSetup& meter);
    void processMultiLinked(int frames, const MeterSetup& meter);
    void processMultiUnlinked(int frames, const MeterSetup& meter);
    // Inlined into both builds of each kernel entry: plain x86-64 and AVX.
    template <Layout layout>
    [[gnu::always_inline]] inline void processSingle(int frames, const MeterSetup& meter);
    template <Layout layout>
    [[gnu::always_inline]] inline void processMulti(int frames, const MeterSetup& meter);
    template <Layout layout>
    [[gnu::target("avx")]] void processSingleAvx(int frames, const MeterSetup& meter);
    template <Layout layout>
    [[gnu::target("avx")]] void processMultiAvx(int frames, const MeterSetup& meter);

    double* detectorRing(int ring) { return detectorRings.data() + ring * core.detectorRingCapacity; }
    // What the mono kernels multiply the channel they pass through by.
    double passThroughGain(const ProcessingValues& v) const { return core.passThroughOutputGain ? v.outputGain : 1.0; }
    void raiseOverFlags();

    const model::CoreConfiguration core;
    SettingsExchange<SignalSettings> exchange;
    std::atomic<unsigned> pendingResets{0};
    SignalSettings active;  // the audio thread's copy of the newest settings taken
    bool vectorKernels = vectorKernelsAvailable();

    // Work buffers: one sub-block, doubled when oversampling.
    std::array<double, 512> inputLeft{}, inputRight{}, outputLeft{}, outputRight{};

    std::unique_ptr<COversampler> oversamplerLeft, oversamplerRight;
    std::vector<double> oversamplingDelayLeft, oversamplingDelayRight;
    int oversamplingWrite = 0;

    std::vector<double> detectorRings;  // look-ahead rings of core.detectorRingCapacity
    // Peak maxima: single band left (or shared) and right; with three bands the final stage.
    std::vector<SlidingMaximum> maxima;
    // Three bands: the bands' peak maxima of the left (or shared) and the right detector.
    std::vector<SlidingMaximumLanes> bandMaxima;
    std::vector<double> dryLeft, dryRight, wetLeft, wetRight;
    int delaySize = 512;
    int detectorSize = 256;
    int detectorWrite = 255;
    int delayWrite = 511;

    std::array<double, kEnvelopes> envelopes{};
    std::array<ChannelFilterState, 2> channelFilters;
    std::array<BiquadState, SmoothingCount> smoothing;
    double denormalOffset = 1e-16;

    std::array<MeterChannel, 2> meterChannels;
    MeterSetup meterSetup;
    double meterSetupRate = 0;  // the rate meterSetup was made for; 0 after new settings

    // Per-frame values handed from one kernel pass to the next. Chunks of kStageChunk frames
    // keep every look-ahead read behind the writes of its own chunk.
    static constexpr int kStageChunk = 64;
    // A chunk's detector writes must not overtake its reads, which lag by up to half the
    // detector ring: short rings take shorter chunks.
    int stageChunk = kStageChunk;
    std::array<std::array<double, kStageChunk>, 10> stageScratch{};
    // Three-band kernels: per detector and frame the bands' peaks, then their gains, laid out
    // as the detector's vector holds them (low, mid, high, and low again in the spare lane).
    alignas(32) std::array<double, 2 * 4 * kStageChunk> bandStage{};
};

// Transfer-curve helpers the parameter model needs (single precision at the edges).
float inverseCurve(const ProcessingValues& values, float x);
float smallSignalGain(const ProcessingValues& values);
