// The parameter model: what each index means to processing, to the host and to the editor.
//
// A change stores its normalized value, then computes the whole settings block from all the
// normalized values and publishes it (see SignalPath). Every derived value is a function of the
// normalized values alone, so two threads changing parameters at once cannot leave a mix of
// their work behind: the block published last under the newest ticket holds both changes.
#include <algorithm>
#include <cmath>

#include "effect/core/calorvane.h"
#include "effect/model/parameter_table.h"

namespace {

using model::switchOf;

// The table's reset bits are the signal path's, bit for bit.
constexpr bool sameBit(unsigned a, unsigned b) { return a == b; }
static_assert(sameBit(model::kClearBuffers, ClearBuffersReset) &&
              sameBit(model::kResetFilterStates, FilterStatesReset) &&
              sameBit(model::kResetOversamplers, OversamplersReset) &&
              sameBit(model::kResetVuFilters, VuFiltersReset));

// Over Indic counts whole steps, so 3/9 gives exactly 4 samples, not 4.0000001.
int overSteps(float x) { return static_cast<int>(9 * x + 0.5f); }

}  // namespace

// ---- Setting a parameter ---------------------------------------------------------------------

void Calorvane::setParameter(VstInt32 index, float value) {
    // A non-finite value would poison every gain and filter: ignore it. Values outside [0, 1]
    // are clamped, so no host can drive a gain to infinity or a filter past Nyquist.
    if (!std::isfinite(value) || index < 0) return;
    value = std::clamp(value, 0.0f, 1.0f);

    // The build's layout names the parameter; stores and the editor keep the host index.
    const int parameter = model::parameterAt(variant, index);
    applyParameter(parameter, value);
    CPresetSystemEffect::setParameter(index, value);
    if (const model::ParameterRow* row = model::parameterRow(parameter); row != nullptr && row->global)
        recordInAllSlots(index, value);
    if (CalorvaneEditorLink* link = editorLink.load(std::memory_order_acquire)) link->setParameter(index, value);
}

double Calorvane::fineTuneScale() const {
    return model::fineTuneScaleOf(params[Param::FineTune].load(std::memory_order_relaxed));
}

ProcessingValues Calorvane::processingValues() const {
    const auto p = [this](int index) { return params[static_cast<std::size_t>(index)].load(std::memory_order_relaxed); };
    ProcessingValues v;
    v.fineTuneScale = fineTuneScale();
    const double fine = v.fineTuneScale;
    const double levelScale = std::sqrt(fine);
    // Where the kernels use the very number the host is shown, the table's row computes it.
    const auto shown = [&p](int parameter) {
        return model::parameterRow(parameter)->toDisplay(p(parameter), model::DisplayScale());
    };

    v.processOn = switchOf(p(Param::Process));
    v.multiband = switchOf(p(Param::Mode));
    v.mode = p(Param::Mode);
    v.monoStereo = p(Param::MonoStereo);
    v.linked = switchOf(p(Param::Link));
    v.driveGain = std::pow(256.0, fine * p(Param::Drive)) / std::pow(16.0, fine);
    const float knee = p(Param::Knee);
    v.kneeType = knee < 0.25f ? 0 : 1;
    v.kneeAmount = knee < 0.25f ? 4.0 * knee : (knee - 0.25) / 0.75;
    v.speed = p(Param::Speed);
    v.release = p(Param::Release);
    v.releaseFactor = shown(Param::Release);
    v.highAdjustGain = std::pow(16.0, fine * p(Param::HighAdjust)) / std::pow(4.0, fine);
    v.lowAdjustGain = std::pow(16.0, fine * p(Param::LowAdjust)) / std::pow(4.0, fine);
    v.highCutoffHz = shown(Param::HighFreq);
    v.lowCutoffHz = 12.5 * std::pow(16.0, p(Param::LowFreq));
    v.mixAmount = p(Param::Mix);
    v.ceilingGain = std::pow(16.0, levelScale * p(Param::Ceiling)) / std::pow(4.0, levelScale);
    v.outputGain = std::pow(16.0, levelScale * p(Param::Output)) / std::pow(4.0, levelScale);
    for (std::size_t band = 0; band < BandCount; ++band) {
        v.bandSat[band] = model::bandSatGain(variant.bandSat, p(Param::LowSat + static_cast<int>(band)));
        v.bandSatInverse[band] = 1 / v.bandSat[band];
        v.bandRel[band] = model::bandReleaseFactor(variant.bandRelease, p(Param::LowRel + static_cast<int>(band)));
    }
    v.meterSource = std::min(2, static_cast<int>(3 * p(Param::Meters)));
    v.meterType = p(Param::MeterType);
    v.oversample = variant.core.oversampling ? switchOf(p(Param::FAT)) * (oversampleFactor(1, sampleRate) - 1) : 0;
    v.longRelease = switchOf(p(Param::Long));
    v.autoRelease = switchOf(p(Param::Auto));
    v.brickwall = switchOf(p(Param::Brickwall));
    v.leftRight = p(Param::LR);
    v.vuIntegrationMs = shown(Param::VuIntegr);
    v.vuReference = shown(Param::VuRefer);
    v.vuReferenceInverse = 1 / v.vuReference;
    v.ppmIntegrationMs = shown(Param::PpmIntegr);
    v.ppmReturnMs = shown(Param::PpmReturn);
    v.ppmTimeRatio = static_cast<float>(v.ppmIntegrationMs / v.ppmReturnMs);
    v.overCount = shown(Param::OverIndic);
    v.kneeScale = ::inverseCurve(v, static_cast<float>(1 / v.ceilingGain));
    v.smallSignalGain = ::smallSignalGain(v);
    return v;
}

SignalSettings Calorvane::computeSettings() const {
    SignalSettings settings;
    settings.values = processingValues();
    settings.setVuIntegration(settings.values.vuIntegrationMs);
    settings.updateFilters(sampleRate);
    settings.updateDynamics(sampleRate, variant.core);
    return settings;
}

void Calorvane::publishSettings(unsigned resets) {
    const std::uint64_t change = path.nextChange();
    path.publish(computeSettings(), change);
    if (resets & ClearBuffersReset) {
        clearBuffers();
        resets &= ~unsigned{ClearBuffersReset};
    }
    if (resets != 0) path.requestResets(resets);
}

void Calorvane::applyParameter(int parameter, float& value) {
    const float x = value;
    const float previous =
        parameter >= 0 && parameter < Param::IndexCount ? params[static_cast<std::size_t>(parameter)].exchange(x) : 0;

    switch (parameter) {
        case Param::Mode:
            // The other kernel starts as after resume: from empty rings as well as fresh
            // detectors (its row asks for both). Fresh detectors alone would apply the
            // small-signal gain to the loud audio still in the rings (bursts of 20 to 30 dB with
            // Brickwall off). The same position sent again (automation, a preset) changes nothing.
            publishSettings(switchOf(previous) != switchOf(x) ? model::parameterRow(Param::Mode)->resets : 0);
            break;
        case Param::MeterDelay:
            if (x < 0.06125f) {
                value = 0;
                meterDelayMs = -1;
            } else {
                value = std::max(x, 0.125f);
                meterDelayMs = (value - 0.125) * 1000 / 0.875;
            }
            params[Param::MeterDelay].store(value);
            break;
        case Param::FineTune:
            applyFineTune(x);
            break;
        case Param::FAT:
            // A core without oversampling holds 0 whatever it is given.
            if (!variant.core.oversampling) {
                value = 0;
                params[Param::FAT].store(0);
            }
            publishSettings(model::parameterRow(Param::FAT)->resets);
            break;
        case Param::MeterScale:
            meterScale = switchOf(x);
            break;
        case Param::OverIndic:
            params[Param::OverIndic].store(static_cast<float>(overSteps(x)) / 9);
            publishSettings();
            break;
        case Param::KnobMode:
            knobModeForRegistry = x;
            knobModeForSuspend = x;
            knobModeChanged = true;
            break;
        case Param::StereoMode:
            applyStereoMode(x);
            break;
        default:
            // Every other parameter: the settings it gives, and the resets its row asks for.
            if (const model::ParameterRow* row = model::parameterRow(parameter)) publishSettings(row->resets);
            break;
    }
}

void Calorvane::applyFineTune(float x) {
    const float quantized = model::quantizedFineTune(x);
    params[Param::FineTune].store(quantized);
    publishSettings();
    // The five gains it scales are set again, so the preset slots and the editor see them too.
    for (int parameter : {Param::Ceiling, Param::Drive, Param::HighAdjust, Param::LowAdjust, Param::Output})
        setParameter(hostIndex(parameter), params[static_cast<std::size_t>(parameter)].load());
}

void Calorvane::applyStereoMode(float x) {
    const double previous = lastStereoMode.exchange(x);
    const bool changed = static_cast<int>(100 * x) != static_cast<int>(100 * previous);
    const auto set = [this](float monoStereo, float leftRight) {
        params[Param::MonoStereo].store(monoStereo);
        params[Param::LR].store(leftRight);
    };
    if (x < 0.25f)
        set(0, 0);
    else if (x < 0.5f)
        set(0, 0.5f);
    else if (x < 0.75f)
        set(0, 1);
    else
        set(1, 0);
    publishSettings(changed ? ClearBuffersReset | FilterStatesReset | OversamplersReset : 0);
}

bool Calorvane::takeKnobModeChanged() { return knobModeChanged.exchange(false); }
