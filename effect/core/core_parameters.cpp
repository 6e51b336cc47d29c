// The parameter model: what each index means to processing, to the host and to the editor.
//
// A change stores its normalized value, then computes the whole settings block from all the
// normalized values and publishes it (see SignalPath). Every derived value is a function of the
// normalized values alone, so two threads changing parameters at once cannot leave a mix of
// their work behind: the block published last under the newest ticket holds both changes.
#include <algorithm>
#include <cmath>

#include "effect/core/calorvane_core.h"
#include "effect/model/parameter_table.h"

namespace {

using model::switchOf;

// The table's reset bits are the signal path's, bit for bit.
constexpr bool sameBit(unsigned a, unsigned b) { return a == b; }
static_assert(sameBit(model::kClearBuffers, ClearBuffersReset) &&
              sameBit(model::kResetFilterStates, FilterStatesReset) &&
              sameBit(model::kResetOversamplers, OversamplersReset) &&
              sameBit(model::kResetVuFilters, VuFiltersReset));

}  // namespace

// ---- Setting a parameter ---------------------------------------------------------------------

void CalorvaneCore::setParameter(int index, float value) {
    // A non-finite value would poison every gain and filter: ignore it. Values outside [0, 1]
    // are clamped, so no host can drive a gain to infinity or a filter past Nyquist.
    if (!std::isfinite(value) || index < 0) return;
    value = std::clamp(value, 0.0f, 1.0f);

    // The build's layout names the parameter; the slots and the observer keep the host index.
    const int parameter = model::parameterAt(variant, index);
    applyParameter(parameter, value);
    presets.record(index, value);
    if (const model::ParameterRow* row = model::parameterRow(parameter); row != nullptr && row->global)
        presets.recordInAllSlots(index, value);
    if (CoreObserver* listener = currentObserver()) listener->parameterChanged(index, value);
}

double CalorvaneCore::fineTuneScale() const {
    return model::fineTuneScaleOf(params[Param::FineTune].load(std::memory_order_relaxed));
}

ProcessingValues CalorvaneCore::processingValues() const {
    const auto p = [this](int index) { return params[static_cast<std::size_t>(index)].load(std::memory_order_relaxed); };
    ProcessingValues v;
    v.fineTuneScale = fineTuneScale();
    // Gains, frequencies and factors: the row's processing mapping, under this build's ranges.
    const model::DisplayScale scale = variant.displayScale(v.fineTuneScale);
    const auto processed = [&p, &scale](int parameter) {
        return model::parameterRow(parameter)->toProcessing(p(parameter), scale);
    };

    v.processOn = switchOf(p(Param::Process));
    v.multiband = switchOf(p(Param::Mode));
    v.mode = p(Param::Mode);
    v.monoStereo = p(Param::MonoStereo);
    v.linked = switchOf(p(Param::Link));
    v.driveGain = processed(Param::Drive);
    const float knee = p(Param::Knee);
    v.kneeType = knee < 0.25f ? 0 : 1;
    v.kneeAmount = knee < 0.25f ? 4.0 * knee : (knee - 0.25) / 0.75;
    v.speed = p(Param::Speed);
    v.release = p(Param::Release);
    v.releaseFactor = processed(Param::Release);
    v.highAdjustGain = processed(Param::HighAdjust);
    v.lowAdjustGain = processed(Param::LowAdjust);
    v.highCutoffHz = processed(Param::HighFreq);
    v.lowCutoffHz = processed(Param::LowFreq);
    v.mixAmount = p(Param::Mix);
    v.ceilingGain = processed(Param::Ceiling);
    v.outputGain = processed(Param::Output);
    for (std::size_t band = 0; band < BandCount; ++band) {
        v.bandSat[band] = processed(Param::LowSat + static_cast<int>(band));
        v.bandSatInverse[band] = 1 / v.bandSat[band];
        v.bandRel[band] = processed(Param::LowRel + static_cast<int>(band));
    }
    v.meterSource = std::min(2, static_cast<int>(3 * p(Param::Meters)));
    v.meterType = p(Param::MeterType);
    v.oversample = model::hasParameter(variant, Param::FAT) ? switchOf(p(Param::FAT)) * (oversampleFactor(1, rate) - 1) : 0;
    v.longRelease = switchOf(p(Param::Long));
    v.autoRelease = switchOf(p(Param::Auto));
    v.brickwall = switchOf(p(Param::Brickwall));
    v.leftRight = p(Param::LR);
    v.vuIntegrationMs = processed(Param::VuIntegr);
    v.vuReference = processed(Param::VuRefer);
    v.vuReferenceInverse = 1 / v.vuReference;
    v.ppmIntegrationMs = processed(Param::PpmIntegr);
    v.ppmReturnMs = processed(Param::PpmReturn);
    v.ppmTimeRatio = static_cast<float>(v.ppmIntegrationMs / v.ppmReturnMs);
    v.overCount = processed(Param::OverIndic);
    v.kneeScale = ::inverseCurve(v, static_cast<float>(1 / v.ceilingGain));
    v.smallSignalGain = ::smallSignalGain(v);
    return v;
}

SignalSettings CalorvaneCore::computeSettings() const {
    SignalSettings settings;
    settings.values = processingValues();
    settings.setVuIntegration(settings.values.vuIntegrationMs);
    settings.updateFilters(rate);
    settings.updateDynamics(rate, variant.core);
    return settings;
}

void CalorvaneCore::publishSettings(unsigned resets) {
    const std::uint64_t change = path.nextChange();
    path.publish(computeSettings(), change);
    if (resets & ClearBuffersReset) {
        clearBuffers();
        resets &= ~unsigned{ClearBuffersReset};
    }
    if (resets != 0) path.requestResets(resets);
}

void CalorvaneCore::applyParameter(int parameter, float& value) {
    const float x = value;
    const float previous =
        parameter >= 0 && parameter < Param::IndexCount ? params[static_cast<std::size_t>(parameter)].exchange(x) : 0;

    switch (parameter) {
        case Param::Process:
        case Param::Mode:
            // A real switch starts the other path as after resume: from empty rings (and, for
            // Mode, fresh detectors: alone they would apply the small-signal gain to the loud
            // audio still in the rings, bursts of 20 to 30 dB with Brickwall off). The same
            // position sent again (automation, a preset, a host applying every value) changes
            // nothing: emptying the rings then would only drop the audio out for the latency.
            publishSettings(switchOf(previous) != switchOf(x) ? model::parameterRow(parameter)->resets : 0);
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
            // A build without it holds 0 whatever it is given.
            if (!model::hasParameter(variant, Param::FAT)) {
                value = 0;
                params[Param::FAT].store(0);
            }
            // The processing rate changes only when the switch really moves: then nothing in the
            // rings or filters belongs to the new one. The same position sent again keeps them.
            publishSettings(switchOf(previous) != switchOf(value) ? model::parameterRow(Param::FAT)->resets : 0);
            break;
        case Param::MeterScale:
            // Only the meters' printed scale: nothing to recompute.
            break;
        case Param::OverIndic:
            params[Param::OverIndic].store(static_cast<float>(model::overSteps(x)) / 9);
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

void CalorvaneCore::applyFineTune(float x) {
    const float quantized = model::quantizedFineTune(x);
    params[Param::FineTune].store(quantized);
    publishSettings();
    // The five gains it scales are set again, so the preset slots and the editor see them too.
    for (int parameter : {Param::Ceiling, Param::Drive, Param::HighAdjust, Param::LowAdjust, Param::Output})
        setParameter(hostIndex(parameter), params[static_cast<std::size_t>(parameter)].load());
}

void CalorvaneCore::applyStereoMode(float x) {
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
