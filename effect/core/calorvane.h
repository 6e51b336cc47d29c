// The effect instance: identity, lifecycle, parameter model and the host-facing processing
// entries. The signal path itself lives in SignalPath; this class feeds it derived values.
//
// Threads. setParameter and selectPreset run on any thread, several at once, while audio runs:
// the parameter-side fields below are atomics, and every change computes a whole settings block
// from the normalized values and publishes it to the signal path (lock-free, no allocation);
// the clearing and resetting a change asks for is done by the audio thread at its next
// sub-block. suspend, resume and setSampleRate run while processing is stopped and hand the
// settings over at once.
#pragma once

#include <array>
#include <atomic>

#include "effect/core/editor_link.h"
#include "effect/model/param_index.h"
#include "effect/dsp/signal_path.h"
#include "effect/model/variant.h"
#include "effect/presets/preset_system_effect.h"

class Calorvane : public CPresetSystemEffect {
public:
    explicit Calorvane(audioMasterCallback audioMaster,
                       const model::EffectVariant& variant = model::kMainVariant);
    ~Calorvane() override;

    // Lifecycle (host's user-interface thread, processing stopped).
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;

    // Audio thread; real-time safe.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    // Parameter model (any thread).
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
    // The value in display units, for the editor.
    virtual float getParameterValue(VstInt32 index);

    // Identity.
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 getPlugCategory() override;

    virtual float inverseCurve(float x);
    virtual float smallSignalGain();
    virtual float latencyMs();
    virtual float latencySamples();
    virtual float detectorRingSize();
    virtual float delayRingSize();

    // Recomputation routines the parameter model and the lifecycle call (any thread): the first
    // two publish fresh settings, the last two ask the audio thread to clear or reset.
    void updateFilters();
    void updateDynamics();
    void clearBuffers();
    void resetFilterStates();

    // Editor side.
    void setEditorLink(CalorvaneEditorLink* link) { editorLink.store(link, std::memory_order_release); }
    MeterFields& meters() { return path.meters; }
    // Set by Knob Mode; the editor applies the mode on its next idle and clears it.
    bool takeKnobModeChanged();
    float knobMode() const { return static_cast<float>(knobModeForRegistry.load()); }

    // State readers for the texts and tests (any thread): what the parameters give now.
    // `normalized` takes a parameter (Param::), not a host index.
    float normalized(int parameter) const;
    // The host index of a parameter in this build, or -1.
    int hostIndex(int parameter) const { return model::hostIndexOf(variant, parameter); }
    std::size_t ringMemoryBytes() const { return path.ringMemoryBytes(); }
    ProcessingValues processingValues() const;
    DynamicsValues dynamics() const { return computeSettings().dynamics; }
    // The FineTune factor the dB ranges are scaled by (0.125 .. 1).
    double fineTuneScale() const;
    bool isSuspended() const { return suspended; }
    VstInt32 hostOutputLatency() const { return outputLatency; }

protected:
    // The editor shows the selected preset's name when it changes (setPresetName, loadPreset).
    void presetNameChanged(const char* name) override {
        if (CalorvaneEditorLink* link = editorLink.load(std::memory_order_acquire)) link->showPresetName(name);
    }

private:
    template <typename Sample>
    void processBlock(Sample** inputs, Sample** outputs, VstInt32 sampleFrames);

    // Step 1 of setParameter: the mapping and its side effects for a parameter (Param::).
    // May raise or clear `value`.
    void applyParameter(int parameter, float& value);
    void applyFineTune(float value);
    void applyStereoMode(float value);
    void recomputeKneeAndCeiling();
    void askHostTiming();
    void clampSampleRate();
    void resetOversamplers();
    void applyGlobalSetting(int parameter);
    void writeGlobalSettings();
    // The settings the current normalized values give, for the current host rate.
    SignalSettings computeSettings() const;
    // Publishes them under a ticket taken after the caller stored its value, then asks for
    // `resets` (bits of SignalReset).
    void publishSettings(unsigned resets = 0);
    // While processing is stopped: the audio side takes the settings and resets now.
    void handOverNow() { path.takeSettings(); }

    const model::EffectVariant& variant;
    SignalPath path;
    std::array<std::atomic<float>, Param::IndexCount> params{};  // last normalized value of every index
    std::atomic<double> meterDelayMs{-1};                        // -1: automatic
    std::atomic<double> lastStereoMode{-1};
    std::atomic<double> knobModeForRegistry{0.5};
    std::atomic<double> knobModeForSuspend{0.5};
    std::atomic<int> meterScale{0};
    VstInt32 outputLatency = 0;
    std::atomic<bool> knobModeChanged{false};
    bool suspended = false;
    std::atomic<CalorvaneEditorLink*> editorLink{nullptr};  // set on the editor's thread, read on any
};
