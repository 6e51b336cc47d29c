// The parameter model: what each index means to processing, to the host and to the editor.
#include <algorithm>
#include <cmath>

#include "effect/core/calorvane.h"
#include "effect/core/formatters.h"

namespace {

int switchOf(float x) { return static_cast<int>(x + 0.5f); }

// Fine factor of FineTune: c = trunc(3x + 0.5) / 3, fine = 0.125^(1 - c).
float quantizedFineTune(float x) { return static_cast<float>(static_cast<int>(3 * x + 0.5f)) / 3; }
double fineScaleOf(float quantized) { return std::pow(0.125, 1.0 - quantized); }


}  // namespace

// ---- Setting a parameter ---------------------------------------------------------------------

void Calorvane::setParameter(VstInt32 index, float value) {
    // A non-finite value would poison every gain and filter: ignore it. Values outside [0, 1]
    // are clamped, so no host can drive a gain to infinity or a filter past Nyquist.
    if (!std::isfinite(value) || index < 0) return;
    value = std::clamp(value, 0.0f, 1.0f);

    applyParameter(index, value);
    CPresetSystemEffect::setParameter(index, value);
    if (std::find(std::begin(Param::Global), std::end(Param::Global), index) !=
        std::end(Param::Global))
        recordInAllSlots(index, value);
    if (editorLink != nullptr) editorLink->setParameter(index, value);
}

void Calorvane::recomputeKneeAndCeiling() {
    ProcessingValues& v = signalPath.values;
    v.kneeScale = inverseCurve(static_cast<float>(1 / v.ceilingGain));
    v.smallSignalGain = smallSignalGain();
}

void Calorvane::applyParameter(VstInt32 index, float& value) {
    const float x = value;
    ProcessingValues& v = signalPath.values;
    const double fine = v.fineTuneScale;
    const double levelScale = std::sqrt(fine);
    if (index < Param::IndexCount) params[static_cast<std::size_t>(index)] = x;

    switch (index) {
        case Param::Process:
            v.processOn = switchOf(x);
            clearBuffers();
            break;
        case Param::Mode:
            v.multiband = switchOf(x);
            v.mode = x;
            resetFilterStates();
            updateFilters();
            updateDynamics();
            break;
        case Param::MonoStereo:
            v.monoStereo = x;
            break;
        case Param::Link:
            v.linked = switchOf(x);
            break;
        case Param::Drive:
            v.driveGain = std::pow(256.0, fine * x) / std::pow(16.0, fine);
            v.smallSignalGain = smallSignalGain();
            break;
        case Param::Knee:
            v.kneeType = x < 0.25f ? 0 : 1;
            v.kneeAmount = x < 0.25f ? 4.0 * x : (x - 0.25) / 0.75;
            recomputeKneeAndCeiling();
            break;
        case Param::Speed:
            v.speed = x;
            updateDynamics();
            break;
        case Param::Release:
            v.release = x;
            v.releaseFactor = 0.25 * std::pow(16.0, x);
            updateDynamics();
            break;
        case Param::HighAdjust:
            v.highAdjustGain = std::pow(16.0, fine * x) / std::pow(4.0, fine);
            break;
        case Param::LowAdjust:
            v.lowAdjustGain = std::pow(16.0, fine * x) / std::pow(4.0, fine);
            break;
        case Param::HighFreq:
            v.highCutoffHz = 1000 * std::pow(16.0, x);
            updateFilters();
            break;
        case Param::LowFreq:
            v.lowCutoffHz = 12.5 * std::pow(16.0, x);
            updateFilters();
            break;
        case Param::Mix:
            v.mixAmount = x;
            break;
        case Param::Ceiling:
            v.ceilingGain = std::pow(16.0, levelScale * x) / std::pow(4.0, levelScale);
            recomputeKneeAndCeiling();
            break;
        case Param::Output:
            v.outputGain = std::pow(16.0, levelScale * x) / std::pow(4.0, levelScale);
            break;
        case Param::LowSat:
        case Param::MidSat:
        case Param::HighSat: {
            const auto band = static_cast<std::size_t>(index - Param::LowSat);
            v.bandSat[band] = 0.25 * std::pow(16.0, x);
            v.bandSatInverse[band] = 1 / v.bandSat[band];
            break;
        }
        case Param::LowRel:
        case Param::MidRel:
        case Param::HighRel:
            v.bandRel[static_cast<std::size_t>(index - Param::LowRel)] = 0.0625 * std::pow(256.0, x);
            updateDynamics();
            break;
        case Param::Meters:
            v.meterSource = std::min(2, static_cast<int>(3 * x));
            break;
        case Param::MeterType:
            v.meterType = x;
            break;
        case Param::MeterDelay:
            if (x < 0.06125f) {
                value = 0;
                meterDelayMs = -1;
            } else {
                value = std::max(x, 0.125f);
                meterDelayMs = (value - 0.125) * 1000 / 0.875;
            }
            params[Param::MeterDelay] = value;
            break;
        case Param::FineTune:
            applyFineTune(x);
            break;
        case Param::MeterScale:
            meterScale = switchOf(x);
            break;
        case Param::FAT:
            v.oversample = sampleRate <= 100000 ? switchOf(x) : 0;
            updateFilters();
            updateDynamics();
            clearBuffers();
            resetFilterStates();
            resetOversamplers();
            break;
        case Param::Long:
            v.longRelease = switchOf(x);
            updateDynamics();
            break;
        case Param::Auto:
            v.autoRelease = switchOf(x);
            break;
        case Param::Brickwall:
            v.brickwall = switchOf(x);
            break;
        case Param::LR:
            v.leftRight = x;
            break;
        case Param::VuIntegr:
            v.vuIntegrationMs = 30 * std::pow(100.0, x);
            signalPath.setVuIntegration(v.vuIntegrationMs);
            break;
        case Param::VuRefer:
            v.vuReference = std::pow(0.06125, 1.0 - x);
            v.vuReferenceInverse = 1 / v.vuReference;
            break;
        case Param::PpmIntegr:
        case Param::PpmReturn:
            if (index == Param::PpmIntegr)
                v.ppmIntegrationMs = std::pow(101.0, x) - 1;
            else
                v.ppmReturnMs = 100 * std::pow(100.0, x);
            v.ppmTimeRatio = static_cast<float>(v.ppmIntegrationMs / v.ppmReturnMs);
            break;
        case Param::OverIndic: {
            // Counted from the whole step, so 3/9 gives exactly 4 samples, not 4.0000001.
            const int steps = static_cast<int>(9 * x + 0.5f);
            params[Param::OverIndic] = static_cast<float>(steps) / 9;
            v.overCount = steps + 1;
            break;
        }
        case Param::KnobMode:
            knobModeForRegistry = x;
            knobModeForSuspend = x;
            knobModeChanged = true;
            break;
        case Param::StereoMode:
            applyStereoMode(x);
            break;
        default:
            break;
    }
}

void Calorvane::applyFineTune(float x) {
    const float quantized = quantizedFineTune(x);
    params[Param::FineTune] = quantized;
    signalPath.values.fineTuneScale = fineScaleOf(quantized);
    for (int index : {Param::Ceiling, Param::Drive, Param::HighAdjust, Param::LowAdjust, Param::Output})
        setParameter(index, params[static_cast<std::size_t>(index)]);
}

void Calorvane::applyStereoMode(float x) {
    if (static_cast<int>(100 * x) != static_cast<int>(100 * lastStereoMode)) {
        clearBuffers();
        resetFilterStates();
        resetOversamplers();
    }
    lastStereoMode = x;
    const auto set = [this](float monoStereo, float leftRight) {
        params[Param::MonoStereo] = monoStereo;
        params[Param::LR] = leftRight;
        signalPath.values.monoStereo = monoStereo;
        signalPath.values.leftRight = leftRight;
    };
    if (x < 0.25f)
        set(0, 0);
    else if (x < 0.5f)
        set(0, 0.5f);
    else if (x < 0.75f)
        set(0, 1);
    else
        set(1, 0);
}

bool Calorvane::takeKnobModeChanged() { return knobModeChanged.exchange(false); }

