// The effect as every plug-in format and tool shares it: the parameter model with its settings
// hand-off to the signal path, the lifecycle, processing, the meters and the global settings.
// It records every change in a PresetStore. It knows no plug-in format and no editor: a format's
// face feeds it host calls and hears of changes through a CoreObserver.
//
// Threads.
// - Any thread, several at once, while audio runs: setParameter, the value and text readers.
//   A change stores its normalized value in an atomic, computes a whole settings block from all
//   the normalized values and publishes it to the signal path (lock-free, no allocation); the
//   clearing and resetting it asks for are done by the audio thread at its next sub-block.
// - Audio thread: process. Real-time safe: no allocation, lock, log or I/O.
// - Processing stopped (the face's suspend, resume and rate changes): stop, prepare,
//   setSampleRate. They hand the settings over at once and may reset state directly.
// - User-interface thread only: applyGlobalSettings, storeGlobalSettings (settings-store I/O).
// Observer calls come on whichever thread made the change, the audio thread included: an
// observer only records what changed.
#pragma once

#include <array>
#include <atomic>

#include "effect/core/core_observer.h"
#include "effect/dsp/signal_path.h"
#include "effect/model/param_index.h"
#include "effect/model/variant.h"
#include "effect/presets/preset_store.h"

class CalorvaneCore {
public:
    // Text sizes without the zero, as hosts have always been given them.
    static constexpr int kNameLength = 12;
    static constexpr int kLabelLength = 9;
    static constexpr int kDisplayLength = 11;

    // Starts at 44.1 kHz with every parameter at its start value and the settings handed over;
    // touches no settings store. Call applyGlobalSettings for the machine-wide ones.
    CalorvaneCore(const model::EffectVariant& variant, PresetStore& presets);
    CalorvaneCore(const CalorvaneCore&) = delete;
    CalorvaneCore& operator=(const CalorvaneCore&) = delete;

    const model::EffectVariant& description() const { return variant; }
    // Null detaches. The observer must outlive its attachment.
    void setObserver(CoreObserver* newObserver) {
        observer.store(newObserver, std::memory_order_release);
    }

    // ---- Lifecycle (processing stopped) -------------------------------------------------------
    // The host rate: outside 22050..192000 Hz clamped, NaN 44100. Nothing else changes.
    void setSampleRate(float rate);
    float sampleRate() const { return rate; }
    // Processing stops: rings, filter memories, oversamplers, VU filters and meters are cleared
    // and the knob mode is applied again; an observer hears that the meters were reset.
    void stop();
    // Ready to process at the current rate: rings back to their start for the rate's sizes,
    // cleared, settings designed for the rate and handed over; an observer hears the latency.
    void prepare();

    // ---- Audio thread --------------------------------------------------------------------------
    // One block. Channel pointers are resolved by the caller (never null).
    template <typename Sample>
    void process(const Sample* inLeft, const Sample* inRight, Sample* outLeft, Sample* outRight,
                 int frames) {
        path.process(inLeft, inRight, outLeft, outRight, frames, rate);
    }

    // ---- Parameter model (any thread) ---------------------------------------------------------
    // `index` is this build's host index. Non-finite values are ignored, others clamped to 0..1.
    void setParameter(int index, float value);
    float getParameter(int index) const;
    // Host texts, blanks included, cut to the lengths above; "" for indices without a meaning.
    const char* parameterName(int index) const;
    const char* parameterLabel(int index) const;
    void parameterDisplay(int index, char* text) const;
    // Positions of a stepped parameter (2 for a switch); 0 for continuous ones and unknown indices.
    int parameterSteps(int index) const;
    // The value in display units, as the editor shows it.
    float parameterValue(int index) const;

    // `parameter` is a Param:: index, not a host index.
    float normalized(int parameter) const;
    int hostIndex(int parameter) const { return model::hostIndexOf(variant, parameter); }
    // The FineTune factor the dB ranges are scaled by (0.125 .. 1).
    double fineTuneScale() const;
    // What the kernels are given for the current normalized values and rate.
    ProcessingValues processingValues() const;
    DynamicsValues dynamics() const { return computeSettings().dynamics; }

    // ---- Derived figures ----------------------------------------------------------------------
    int latencySamples() const { return SignalPath::latencySamples(rate, variant.core); }
    int delayRingSize() const { return SignalPath::delayRingSize(rate, variant.core); }
    int detectorRingSize() const { return SignalPath::detectorRingSize(rate, variant.core); }
    std::size_t ringMemoryBytes() const { return path.ringMemoryBytes(); }

    // Recomputation routines (any thread): the first two publish fresh settings, the last two
    // ask the audio thread to clear or reset.
    void updateFilters() { publishSettings(); }
    void updateDynamics() { publishSettings(); }
    void clearBuffers();
    void resetFilterStates() { path.requestResets(FilterStatesReset); }
    // While processing is stopped: the audio side takes the settings and resets now.
    void handOverNow() { path.takeSettings(); }

    // ---- Editor side --------------------------------------------------------------------------
    MeterFields& meters() { return path.meters; }
    // Set by Knob Mode; an editor applies the mode on its next idle and clears it.
    bool takeKnobModeChanged() { return knobModeChanged.exchange(false); }
    float knobMode() const { return static_cast<float>(knobModeForRegistry.load()); }

    // ---- Global settings (user-interface thread; settings-store I/O) --------------------------
    // Reads the six machine-wide settings and applies them as parameters.
    void applyGlobalSettings();
    // Writes them back, as the effect holds them now.
    void storeGlobalSettings();

private:
    // Step 1 of setParameter: the mapping and side effects for a parameter (Param::).
    // May raise or clear `value`.
    void applyParameter(int parameter, float& value);
    void applyFineTune(float value);
    void applyStereoMode(float value);
    // The settings the current normalized values give, for the current host rate.
    SignalSettings computeSettings() const;
    // Publishes them under a ticket taken after the caller stored its value, then asks for
    // `resets` (bits of SignalReset).
    void publishSettings(unsigned resets = 0);
    CoreObserver* currentObserver() const { return observer.load(std::memory_order_acquire); }

    const model::EffectVariant& variant;
    PresetStore& presets;
    SignalPath path;
    float rate = 44100;
    std::array<std::atomic<float>, Param::IndexCount>
        params{};                          // last normalized value of every index
    std::atomic<double> meterDelayMs{-1};  // -1: automatic
    std::atomic<double> lastStereoMode{-1};
    std::atomic<double> knobModeForRegistry{0.5};
    std::atomic<double> knobModeForSuspend{0.5};
    std::atomic<bool> knobModeChanged{false};
    std::atomic<CoreObserver*> observer{nullptr};
};
