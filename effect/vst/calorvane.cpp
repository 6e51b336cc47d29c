/*
 * Presents the effect to a VST host, passing audio to a CalorvaneCore and keeping presets through
 * the base preset system. The constructor registers itself as the core's observer, declares stereo
 * input and output, queries host timing, fills and applies slot 0, then leaves the instance
 * suspended. The destructor stores global settings, then removes the editor and the observer.
 * suspend and resume both query host timing again and prepare the core anew, so the sample rate
 * and the reported latency stay in step. Notices from the core reach the editor when one is open,
 * and the core answers the parameter text and property queries.
 */
#include "effect/vst/calorvane.h"

#include <cstdio>

#include "effect/model/formatters.h"

namespace {

constexpr VstInt32 kFallbackBlockSize = 256;

}  // namespace

Calorvane::Calorvane(audioMasterCallback audioMaster, const model::EffectVariant& variant)
    : CPresetSystemEffect(audioMaster, 1, variant), core(variant, presets) {
    core.setObserver(this);
    core.applyGlobalSettings();

    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    canDoubleReplacing();
    setUniqueID(variant.uniqueId);
    setInitialDelay(core.latencySamples());
    askHostTiming();

    // Slot 0 goes through the notifying path, so the host hears every value already.
    loadFactoryPresets();
    // selectPreset sends each of slot 0's values through setParameterNotifying.
    selectPreset(0);

    // A new instance waits suspended, ready to resume at the host's rate.
    suspend();
}

Calorvane::~Calorvane() {
    core.storeGlobalSettings();
    // The editor goes while the effect it reads is still whole.
    setEditor(nullptr);
    core.setObserver(nullptr);
}

// ---- Lifecycle ----------------------------------------------------------------------------

void Calorvane::askHostTiming() {
    outputLatency = getOutputLatency();
    const VstInt32 hostBlockSize = getHostBlockSize();
    // The host's block size is taken only when positive; otherwise the previous one stays, and 0
    // falls back to 256.
    if (hostBlockSize > 0) blockSize = hostBlockSize;
    if (blockSize <= 0) blockSize = kFallbackBlockSize;
    core.setSampleRate(sampleRate);
    // The core may adjust the rate it is given, so the effect reads it back to match.
    sampleRate = core.sampleRate();
}

void Calorvane::stopProcessing() {
    askHostTiming();
    core.stop();
}

void Calorvane::prepareProcessing() {
    askHostTiming();
    setInitialDelay(core.latencySamples());
    core.prepare();
}

void Calorvane::suspend() {
    stopProcessing();
    prepareProcessing();
    suspended = true;
}

void Calorvane::resume() {
    // Resuming an instance that is not suspended first runs a full suspend, so the core always
    // stops and is prepared before running again.
    if (!suspended) suspend();
    prepareProcessing();
    suspended = false;
}

void Calorvane::setSampleRate(float rate) {
    sampleRate = rate;
    // A new rate takes effect through the same stop, prepare and resume path.
    suspend();
    resume();
}

// ---- Notices to the editor -------------------------------------------------------------------

void Calorvane::parameterChanged(int index, float value) {
    if (CalorvaneEditorLink* editor = link()) editor->setParameter(index, value);
}
void Calorvane::latencyChanged() {
    if (CalorvaneEditorLink* editor = link()) editor->showLatency();
}
void Calorvane::metersReset() {
    if (CalorvaneEditorLink* editor = link()) editor->resetMeters();
}
void Calorvane::presetNameChanged(const char* name) {
    if (CalorvaneEditorLink* editor = link()) editor->showPresetName(name);
}

// ---- Parameter texts -------------------------------------------------------------------------

void Calorvane::getParameterName(VstInt32 index, char* text) {
    copyText(text, core.parameterName(index), CalorvaneCore::kNameLength);
}

void Calorvane::getParameterLabel(VstInt32 index, char* label) {
    copyText(label, core.parameterLabel(index), CalorvaneCore::kLabelLength);
}

void Calorvane::getParameterDisplay(VstInt32 index, char* text) {
    core.parameterDisplay(index, text);
}

bool Calorvane::getParameterProperties(VstInt32 index, VstParameterProperties* properties) {
    const int steps = core.parameterSteps(index);
    // Fewer than two steps marks a continuous parameter, which gets no integer properties. With 3
    // steps the host sees integers 0..2; with 2 it also sees a switch.
    if (steps < 2) return false;
    properties->flags = kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep;
    if (steps == 2) properties->flags |= kVstParameterIsSwitch;
    properties->minInteger = 0;
    properties->maxInteger = steps - 1;
    properties->stepInteger = 1;
    properties->largeStepInteger = 1;
    return true;
}

float Calorvane::inverseCurve(float x) { return ::inverseCurve(core.processingValues(), x); }
float Calorvane::smallSignalGain() { return ::smallSignalGain(core.processingValues()); }

float Calorvane::latencyMs() {
    // Rates outside 20000..200000 Hz fall back to 44100: 512 samples at 8000 Hz read as about 11.6
    // ms.
    const float rate = (sampleRate > 200000 || sampleRate < 20000) ? 44100 : sampleRate;
    return latencySamples() * 1000 / rate;
}

// ---- Processing ----------------------------------------------------------------------------

template <typename Sample>
void Calorvane::processBlock(Sample** inputs, Sample** outputs, VstInt32 sampleFrames) {
    // A negative frame count is treated as an empty block.
    if (sampleFrames < 0) sampleFrames = 0;
    Sample* outLeft = outputs != nullptr ? outputs[0] : nullptr;
    const Sample* inLeft = inputs != nullptr ? inputs[0] : nullptr;
    if (outLeft == nullptr || inLeft == nullptr) {
        // Nothing to read or nowhere to write: keep the block silent, still count the overs.
        if (outLeft != nullptr)
            for (VstInt32 i = 0; i < sampleFrames; ++i) outLeft[i] = 0;
        Sample unused = 0;
        // The core is still called, with zero frames and a dummy sample for all four buffers.
        core.process(&unused, &unused, &unused, &unused, 0);
        return;
    }
    // A missing right input or output falls back to the left one, so the core reads and writes the
    // same buffer for both channels.
    const Sample* inRight = isInputConnected(1) && inputs[1] != nullptr ? inputs[1] : inLeft;
    Sample* outRight = isOutputConnected(1) && outputs[1] != nullptr ? outputs[1] : outLeft;
    core.process(inLeft, inRight, outLeft, outRight, sampleFrames);
}

void Calorvane::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}

void Calorvane::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    processBlock(inputs, outputs, sampleFrames);
}

// ---- Identity ------------------------------------------------------------------------------

namespace {

bool fillPin(VstInt32 index, VstPinProperties* properties, const char* format) {
    if (index < 0 || index > 1) return false;
    std::snprintf(properties->label, sizeof properties->label, format, index + 1);
    // Pin 0 is flagged stereo and pin 1 only active; labels number from 1, for example "My 1 In".
    properties->flags = index == 0 ? (kVstPinIsActive | kVstPinIsStereo) : kVstPinIsActive;
    return true;
}

}  // namespace

bool Calorvane::getInputProperties(VstInt32 index, VstPinProperties* properties) {
    return fillPin(index, properties, "My %1d In");
}

bool Calorvane::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    return fillPin(index, properties, "My %1d Out");
}

bool Calorvane::getEffectName(char* name) {
    copyText(name, description().effectName, kVstMaxEffectNameLen - 1);
    return true;
}

bool Calorvane::getVendorString(char* text) {
    copyText(text, model::kVendorString, kVstMaxVendorStrLen - 1);
    return true;
}

bool Calorvane::getProductString(char* text) {
    copyText(text, description().productString, kVstMaxProductStrLen - 1);
    return true;
}
