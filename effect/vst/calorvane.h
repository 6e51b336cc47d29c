// The effect as a VST 2.4 host sees it: identity, lifecycle, processing entries and the
// parameter texts, each forwarded to the format-neutral CalorvaneCore. The preset side is
// CPresetSystemEffect's. The entry module attaches the editor (editor_attachment.h); the
// editor hears of changes through the link it registers, which this class feeds from the core.
//
// Threads: as the core's. setParameter and selectPreset run on any thread, several at once,
// while audio runs; suspend, resume and setSampleRate run while processing is stopped.
#pragma once

#include <atomic>

#include "effect/core/calorvane_core.h"
#include "effect/editor/editor_link.h"
#include "effect/model/param_index.h"
#include "effect/model/variant.h"
#include "effect/vst/preset_system_effect.h"

class Calorvane : public CPresetSystemEffect, private CoreObserver {
public:
    explicit Calorvane(audioMasterCallback audioMaster,
                       const model::EffectVariant& variant = model::kMainVariant);
    ~Calorvane() override;

    // Lifecycle (host's user-interface thread, processing stopped). Suspend leaves the effect
    // stopped and prepared again at the current rate, so a resume finds it ready; a resume
    // without a suspend first suspends.
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;

    // Audio thread; real-time safe.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    // Parameter model (any thread).
    void setParameter(VstInt32 index, float value) override { core.setParameter(index, value); }
    float getParameter(VstInt32 index) override { return core.getParameter(index); }
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
    // The value in display units, for the editor.
    virtual float getParameterValue(VstInt32 index) { return core.parameterValue(index); }

    // Identity.
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return model::kVendorVersion; }
    VstInt32 getPlugCategory() override { return kPlugCategMastering; }

    virtual float inverseCurve(float x);
    virtual float smallSignalGain();
    virtual float latencyMs();
    virtual float latencySamples() { return static_cast<float>(core.latencySamples()); }
    virtual float detectorRingSize() { return static_cast<float>(core.detectorRingSize()); }
    virtual float delayRingSize() { return static_cast<float>(core.delayRingSize()); }

    // Recomputation routines the parameter model and the lifecycle use (any thread).
    void updateFilters() { core.updateFilters(); }
    void updateDynamics() { core.updateDynamics(); }
    void clearBuffers() { core.clearBuffers(); }
    void resetFilterStates() { core.resetFilterStates(); }

    // The format-neutral effect underneath, for the editor's controller and tests.
    CalorvaneCore& effectCore() { return core; }
    const CalorvaneCore& effectCore() const { return core; }
    MeterFields& meters() { return core.meters(); }
    bool takeKnobModeChanged() { return core.takeKnobModeChanged(); }
    float knobMode() const { return core.knobMode(); }
    // The editor registers itself here while it exists (its own thread); null unregisters.
    void setEditorLink(CalorvaneEditorLink* link) {
        editorLink.store(link, std::memory_order_release);
    }

    // State readers for tests (any thread).
    float normalized(int parameter) const { return core.normalized(parameter); }
    int hostIndex(int parameter) const { return core.hostIndex(parameter); }
    std::size_t ringMemoryBytes() const { return core.ringMemoryBytes(); }
    ProcessingValues processingValues() const { return core.processingValues(); }
    DynamicsValues dynamics() const { return core.dynamics(); }
    double fineTuneScale() const { return core.fineTuneScale(); }
    bool isSuspended() const { return suspended; }
    VstInt32 hostOutputLatency() const { return outputLatency; }

protected:
    // The editor shows the selected preset's name when it changes (setPresetName, loadPreset).
    void presetNameChanged(const char* name) override;

private:
    // The core's notices, passed on to the editor.
    void parameterChanged(int index, float value) override;
    void latencyChanged() override;
    void metersReset() override;
    CalorvaneEditorLink* link() const { return editorLink.load(std::memory_order_acquire); }

    template <typename Sample>
    void processBlock(Sample** inputs, Sample** outputs, VstInt32 sampleFrames);

    // The two halves of the lifecycle; each asks the host for its timing first.
    void stopProcessing();
    void prepareProcessing();
    void askHostTiming();

    CalorvaneCore core;
    VstInt32 outputLatency = 0;
    bool suspended = false;
    std::atomic<CalorvaneEditorLink*> editorLink{
        nullptr};  // set on the editor's thread, read on any
};
