#include "effect/core/calorvane_core.h"

#include <algorithm>
#include <cmath>

#include "effect/core/global_settings.h"

namespace {

constexpr float kMinSampleRate = 22050;
constexpr float kMaxSampleRate = 192000;
constexpr float kFallbackSampleRate = 44100;

}  // namespace

CalorvaneCore::CalorvaneCore(const model::EffectVariant& variant, PresetStore& presets)
    : variant(variant), presets(presets), path(variant.core) {}

// ---- Lifecycle ----------------------------------------------------------------------------

void CalorvaneCore::setSampleRate(float newRate) {
    rate = std::isnan(newRate) ? kFallbackSampleRate
                               : std::clamp(newRate, kMinSampleRate, kMaxSampleRate);
}

void CalorvaneCore::stop() {
    path.resetVuFilters();
    clearBuffers();
    path.requestResets(FilterStatesReset | OversamplersReset);
    handOverNow();
    path.resetMeterValues();
    // The knob mode the user chose last is applied again for the editor.
    setParameter(hostIndex(Param::KnobMode), static_cast<float>(knobModeForSuspend.load()));
    if (CoreObserver* listener = currentObserver()) listener->metersReset();
}

void CalorvaneCore::prepare() {
    path.resetRingPositions(rate);
    clearBuffers();
    path.requestResets(FilterStatesReset | OversamplersReset);
    updateFilters();
    handOverNow();
    if (CoreObserver* listener = currentObserver()) listener->latencyChanged();
}

// The over flags are the editor's; clearing them here too keeps them clear between the
// request and the audio thread's next sub-block.
void CalorvaneCore::clearBuffers() {
    path.meters.overL = 0;
    path.meters.overR = 0;
    path.requestResets(ClearBuffersReset);
}

// ---- Global settings ------------------------------------------------------------------------

void CalorvaneCore::applyGlobalSettings() {
    // Meter settings first, then the over count and knob mode, as the store has them.
    for (int parameter : {Param::VuIntegr, Param::VuRefer, Param::PpmIntegr, Param::PpmReturn,
                          Param::OverIndic, Param::KnobMode})
        setParameter(hostIndex(parameter), readGlobalSetting(parameter));
}

void CalorvaneCore::storeGlobalSettings() {
    for (const GlobalSetting& setting : kGlobalSettingsWriteOrder) {
        const float value = setting.index == Param::KnobMode
                                ? static_cast<float>(knobModeForRegistry)
                                : getParameter(hostIndex(setting.index));
        writeGlobalSetting(setting.index, value);
    }
}
