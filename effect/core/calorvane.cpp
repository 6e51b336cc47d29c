/*
 * Runs the effect instance for the host. The constructor loads the machine-wide settings as
 * parameters, declares stereo float and double processing, and sizes the rings for the clamped
 * host rate. It then loads the factory presets and hands the first settings to the signal path
 * before it attaches the editor. suspend and resume each call the other, so either entry leaves
 * the buffers cleared, reset requests queued and settings handed over; the suspended flag ends the
 * mutual calls after one round. The processing entries map the host's channel pointers onto the
 * signal path, and derived figures such as latency come from SignalPath for the current rate and
 * core.
 */
#include "effect/core/calorvane.h"

#include <cmath>
#include <cstdio>

#include "effect/model/formatters.h"
#include "effect/core/global_settings.h"
#include "effect/editor/calorvane_editor.h"

namespace {

constexpr float kMinSampleRate = 22050;
constexpr float kMaxSampleRate = 192000;
constexpr VstInt32 kFallbackBlockSize = 256;

}  // namespace

Calorvane::Calorvane(audioMasterCallback audioMaster, const model::EffectVariant& variant)
    : CPresetSystemEffect(audioMaster, 1, variant), variant(variant), path(variant.core) {
    // Meter settings first, then the over count and knob mode, as the store has them.
    for (int index : {Param::VuIntegr, Param::VuRefer, Param::PpmIntegr, Param::PpmReturn})
        applyGlobalSetting(index);
    applyGlobalSetting(Param::OverIndic);
    applyGlobalSetting(Param::KnobMode);

    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    canDoubleReplacing();
    setUniqueID(variant.uniqueId);
    setInitialDelay(static_cast<VstInt32>(latencySamples()));

    // The host timing and a rate clamped to 22050..192000 Hz must be in place before the ring
    // positions, which are laid out for that rate.
    askHostTiming();
    clampSampleRate();
    path.resetRingPositions(sampleRate);
    path.resetFilterStates();
    path.resetMeterValues();

    loadFactoryPresets();
    // Selecting slot 0 sets every parameter from the first factory preset, so the settings
    // published just below reflect it.
    selectPreset(0);

    updateFilters();
    updateDynamics();
    clearBuffers();
    // No audio runs yet, so the audio side takes the settings and the queued clears at once.
    handOverNow();

    // The editor links itself to the effect; setting it announces it to the host.
    setEditor(new CalorvaneEditor(this));

    // Ends suspended; each suspend here also runs a complete resume inside it.
    suspend();
    resume();
    suspend();
}

Calorvane::~Calorvane() {
    // Runs while the parameters still hold their last values, because writing reads them back
    // through getParameter.
    writeGlobalSettings();
    // The editor goes while the effect it reads is still whole.
    setEditor(nullptr);
}

// The store keys the settings by parameter; the host index is this build's.
void Calorvane::applyGlobalSetting(int parameter) { setParameter(hostIndex(parameter), readGlobalSetting(parameter)); }

void Calorvane::writeGlobalSettings() {
    for (const GlobalSetting& setting : kGlobalSettingsWriteOrder) {
        // Knob Mode is written from knobModeForRegistry rather than read back as a parameter.
        const float value = setting.index == Param::KnobMode
                                ? static_cast<float>(knobModeForRegistry)
                                : getParameter(hostIndex(setting.index));
        writeGlobalSetting(setting.index, value);
    }
}

// ---- Lifecycle ----------------------------------------------------------------------------

void Calorvane::askHostTiming() {
    outputLatency = getOutputLatency();
    const VstInt32 hostBlockSize = getHostBlockSize();
    // A non-positive host answer keeps the earlier size; if there is none, 256 is used, e.g. a
    // host reporting 0 on the first call gives 256.
    if (hostBlockSize > 0) blockSize = hostBlockSize;
    if (blockSize <= 0) blockSize = kFallbackBlockSize;
}

void Calorvane::clampSampleRate() {
    // NaN fails both comparisons below, so it has to be replaced first.
    if (std::isnan(sampleRate)) sampleRate = 44100;
    if (sampleRate < kMinSampleRate) sampleRate = kMinSampleRate;
    if (sampleRate > kMaxSampleRate) sampleRate = kMaxSampleRate;
}

void Calorvane::resetOversamplers() { path.requestResets(OversamplersReset); }

void Calorvane::suspend() {
    path.resetVuFilters();
    askHostTiming();
    clampSampleRate();
    clearBuffers();
    resetFilterStates();
    resetOversamplers();
    handOverNow();
    path.resetMeterValues();
    // Reapplies the last chosen knob mode so the editor picks it up again.
    setParameter(hostIndex(Param::KnobMode), static_cast<float>(knobModeForSuspend.load()));
    if (CalorvaneEditorLink* link = editorLink.load(std::memory_order_acquire)) link->resetMeters();
    // This is set before the nested resume so that resume does not call suspend back; resume
    // clears the flag, so it is set again afterwards.
    suspended = true;
    resume();
    suspended = true;
}

void Calorvane::resume() {
    // A resume with no earlier suspend runs suspend first. That suspend sets the flag before its
    // own resume, so the recursion stops there.
    if (!suspended) suspend();
    askHostTiming();
    // Unlike clampSampleRate, an out-of-range or NaN rate falls back to 44100 here rather than to
    // the nearest bound, e.g. 8000 becomes 44100.
    if (!(sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate)) sampleRate = 44100;
    setInitialDelay(static_cast<VstInt32>(latencySamples()));
    path.resetRingPositions(sampleRate);
    clearBuffers();
    resetFilterStates();
    resetOversamplers();
    updateFilters();
    handOverNow();
    if (CalorvaneEditorLink* link = editorLink.load(std::memory_order_acquire)) link->showLatency();
    suspended = false;
}

void Calorvane::setSampleRate(float rate) {
    sampleRate = rate;
    // The rate is stored raw; suspend clamps it before anything is sized for it.
    suspend();
    resume();
}

// ---- Recomputation -------------------------------------------------------------------------

// Every published block carries filters and dynamics both, so either routine publishes all.
void Calorvane::updateFilters() { publishSettings(); }
void Calorvane::updateDynamics() { publishSettings(); }

// The over flags are the editor's; clearing them here too keeps them clear between the
// request and the audio thread's next sub-block.
void Calorvane::clearBuffers() {
    path.meters.overL = 0;
    path.meters.overR = 0;
    path.requestResets(ClearBuffersReset);
}
void Calorvane::resetFilterStates() { path.requestResets(FilterStatesReset); }

float Calorvane::inverseCurve(float x) { return ::inverseCurve(processingValues(), x); }
float Calorvane::smallSignalGain() { return ::smallSignalGain(processingValues()); }

float Calorvane::delayRingSize() {
    return static_cast<float>(SignalPath::delayRingSize(sampleRate, variant.core));
}
float Calorvane::detectorRingSize() {
    return static_cast<float>(SignalPath::detectorRingSize(sampleRate, variant.core));
}
float Calorvane::latencySamples() {
    return static_cast<float>(SignalPath::latencySamples(sampleRate, variant.core));
}
float Calorvane::latencyMs() {
    // Rates outside 20000..200000 Hz divide by 44100 instead. For example, 441 latency samples at
    // 44100 give 10 ms.
    const float rate = (sampleRate > 200000 || sampleRate < 20000) ? 44100 : sampleRate;
    return latencySamples() * 1000 / rate;
}

// ---- Processing ----------------------------------------------------------------------------

template <typename Sample>
void Calorvane::processBlock(Sample** inputs, Sample** outputs, VstInt32 sampleFrames) {
    // A negative frame count is processed as an empty block.
    if (sampleFrames < 0) sampleFrames = 0;
    Sample* outLeft = outputs != nullptr ? outputs[0] : nullptr;
    const Sample* inLeft = inputs != nullptr ? inputs[0] : nullptr;
    if (outLeft == nullptr || inLeft == nullptr) {
        // Nothing to read or nowhere to write: keep the block silent, still count the overs.
        if (outLeft != nullptr)
            for (VstInt32 i = 0; i < sampleFrames; ++i) outLeft[i] = 0;
        Sample unused = 0;
        path.process(&unused, &unused, &unused, &unused, 0, sampleRate);
        return;
    }
    // When the right input is absent it reads the left one, and an absent right output writes into
    // the left buffer, so both channels land in a single buffer.
    const Sample* inRight = isInputConnected(1) && inputs[1] != nullptr ? inputs[1] : inLeft;
    Sample* outRight = isOutputConnected(1) && outputs[1] != nullptr ? outputs[1] : outLeft;
    path.process(inLeft, inRight, outLeft, outRight, sampleFrames, sampleRate);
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
    // Only pins 0 and 1 exist; any other index reports no pin.
    if (index < 0 || index > 1) return false;
    // Labels are numbered from 1, e.g. index 0 gives "My 1 In".
    std::snprintf(properties->label, sizeof properties->label, format, index + 1);
    // Pin 0 carries the stereo flag, which marks it as the first of a stereo pair.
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
    copyText(name, variant.effectName, kVstMaxEffectNameLen - 1);
    return true;
}

bool Calorvane::getVendorString(char* text) {
    copyText(text, model::kVendorString, kVstMaxVendorStrLen - 1);
    return true;
}

bool Calorvane::getProductString(char* text) {
    copyText(text, variant.productString, kVstMaxProductStrLen - 1);
    return true;
}

VstInt32 Calorvane::getVendorVersion() { return 2310; }
VstInt32 Calorvane::getPlugCategory() { return kPlugCategMastering; }
