#include "effect/dsp/signal_path.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Fast and slow partners of each detector's automatic release, in Smoothing order.
constexpr double kSmoothingCutoffHz[SmoothingCount] = {
    200, 20, 200, 20, 50, 5, 200, 20, 1000, 100, 200, 20, 200, 20, 200, 20,
};
constexpr double kSmoothingQ = 0.5;
constexpr double kVuQ = 0.583;

BiquadCoefficients lowPass(double rate, double cutoffHz, double q) {
    return CBiquad(rate, CBiquad::LowPass, cutoffHz, q).coefficients();
}

// Host samples into a work buffer; anything not finite becomes silence (x - x is 0 only for
// finite x, a test the compiler can vectorise).
template <typename Sample>
void readFinite(const Sample* __restrict from, double* __restrict to, int n) {
    for (int i = 0; i < n; ++i) {
        const auto value = static_cast<double>(from[i]);
        to[i] = value - value == 0 ? value : 0.0;
    }
}

// n samples of a ring of mask + 1 from position start on, and back: at most two runs each.
void copyFromRing(const double* ring, int mask, int start, double* to, int n) {
    const int first = std::min(n, mask + 1 - start);
    std::copy_n(ring + start, first, to);
    std::copy_n(ring, n - first, to + first);
}
void copyIntoRing(double* ring, int mask, int start, const double* from, int n) {
    const int first = std::min(n, mask + 1 - start);
    std::copy_n(from, first, ring + start);
    std::copy_n(from + first, n - first, ring);
}

template <typename Sample>
void writeSamples(const double* __restrict from, Sample* __restrict to, int n) {
    for (int i = 0; i < n; ++i) to[i] = static_cast<Sample>(from[i]);
}

}  // namespace

// ---- Settings (parameter side) ---------------------------------------------------------------

SignalSettings::SignalSettings() {
    for (int i = 0; i < SmoothingCount; ++i)
        smoothing[static_cast<std::size_t>(i)] = lowPass(filterRate, kSmoothingCutoffHz[i], kSmoothingQ);
    vu = lowPass(filterRate, vuCutoffHz, kVuQ);
}

void SignalSettings::updateFilters(double sampleRate) {
    double rate = sampleRate;
    if (rate > 200000 || rate < 22000 || !std::isfinite(rate)) rate = 44100;
    const int factor = oversampleFactor(values.oversample, sampleRate);
    values.oversample = factor - 1;
    const double processingRate = rate * factor;

    filterRate = processingRate;
    for (int i = 0; i < SmoothingCount; ++i)
        smoothing[static_cast<std::size_t>(i)] = lowPass(processingRate, kSmoothingCutoffHz[i], kSmoothingQ);
    vu = lowPass(processingRate, vuCutoffHz, kVuQ);

    // Below 32 kHz the top HighFreq settings would lie above Nyquist: keep both splits under it.
    const double highestCutoff = 0.45 * processingRate;
    channel.highPass15.designHighPass15(processingRate);
    channel.lowSplit.designHighPass(std::min(values.lowCutoffHz, highestCutoff), processingRate);
    channel.highSplit.designLowPass(std::min(values.highCutoffHz, highestCutoff), processingRate);
}

void SignalSettings::setVuIntegration(double milliseconds) {
    vuCutoffHz = 700 / milliseconds;
    vu = lowPass(filterRate, vuCutoffHz, kVuQ);
}

// ---- Signal path ------------------------------------------------------------------------------

SignalPath::SignalPath(const model::CoreConfiguration& core)
    : core(core),
      oversamplerLeft(std::make_unique<COversampler>()),
      oversamplerRight(std::make_unique<COversampler>()),
      oversamplingDelayLeft(core.oversampling ? static_cast<std::size_t>(core.delayRingCapacity) : 0),
      oversamplingDelayRight(core.oversampling ? static_cast<std::size_t>(core.delayRingCapacity) : 0),
      detectorRings(static_cast<std::size_t>(kDetectorRings) * static_cast<std::size_t>(core.detectorRingCapacity)),
      dryLeft(static_cast<std::size_t>(core.delayRingCapacity)),
      dryRight(static_cast<std::size_t>(core.delayRingCapacity)),
      wetLeft(static_cast<std::size_t>(core.delayRingCapacity)),
      wetRight(static_cast<std::size_t>(core.delayRingCapacity)) {
    // A maximum never sees more than the longest detector window (half the largest detector
    // ring) plus two peaks: it needs no more history than that.
    const int longestWindow = core.detectorRingCapacity / 2 + 2;
    maxima.assign(2, SlidingMaximum(longestWindow));
    bandMaxima.assign(2, SlidingMaximumLanes(longestWindow));
    envelopes.fill(kEnvelopeStart);
    resetRingPositions(44100);
}

SignalPath::~SignalPath() = default;

bool SignalPath::vectorKernelsAvailable() {
    // The processor check is initialised explicitly: in a library a host loads, nothing
    // guarantees that its constructor has already run.
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return available;
}

int SignalPath::delayRingSize(double sampleRate, const model::CoreConfiguration& core) {
    return core.delayRingSize.at(sampleRate);
}

int SignalPath::detectorRingSize(double sampleRate, const model::CoreConfiguration& core) {
    return core.detectorRingSize.at(sampleRate);
}

int SignalPath::latencySamples(double sampleRate, const model::CoreConfiguration& core) {
    return model::latencySamples(core, COversampler::kLatency, sampleRate);
}

std::size_t SignalPath::ringMemoryBytes() const {
    const std::size_t doubles = detectorRings.size() + dryLeft.size() + dryRight.size() + wetLeft.size() +
                                wetRight.size() + oversamplingDelayLeft.size() + oversamplingDelayRight.size();
    std::size_t bytes = doubles * sizeof(double);
    for (const SlidingMaximum& maximum : maxima) bytes += maximum.memoryBytes();
    for (const SlidingMaximumLanes& maximum : bandMaxima) bytes += maximum.memoryBytes();
    return bytes;
}

void SignalSettings::updateDynamics(double sampleRate, const model::CoreConfiguration& core) {
    DynamicsValues& d = dynamics;
    const double longRelease = values.longRelease;
    d.autoReleaseScale = 0.5 * std::pow(std::pow(16.0, values.release) * (15 * longRelease + 1), 0.25);
    const int factor = oversampleFactor(values.oversample, sampleRate);
    values.oversample = factor - 1;
    const double processingRate = sampleRate * factor;
    const double speed = values.speed;

    // Windows are at least one sample and leave the rings room to look ahead.
    const int largestWindow = SignalPath::detectorRingSize(sampleRate, core) / 2;
    d.peakWindow = std::clamp(static_cast<int>(std::pow(16.0, speed) * 0.075 * 0.001 * processingRate),
                              1, largestWindow);
    d.attackCoef = 1 - std::pow(0.05, 1.0 / d.peakWindow);
    d.bandWindow = std::clamp(
        static_cast<int>((std::pow(14.0, speed) * 0.075 + 0.15) * 0.001 * processingRate), 1,
        largestWindow);
    d.bandAttackCoef = 1 - std::pow(0.05, 1.0 / d.bandWindow);

    // Release time in units of 0.65 ms.
    const double releaseUnits =
        std::pow(48.0, speed) * values.releaseFactor * (values.longRelease ? 17 : 1);
    d.releaseCoef = 1 - std::pow(0.05, 1 / (releaseUnits * 0.65 * 0.001 * processingRate));
    for (std::size_t band = 0; band < BandCount; ++band)
        d.bandReleaseCoef[band] =
            1 - std::pow(0.05, 1 / (releaseUnits * values.bandRel[band] * 0.65 * 0.001 * processingRate));

    const double exponent = speed * (longRelease * values.releaseFactor * 0.7139 * speed + 1) * (1 + longRelease);
    const double finalMs = 0.65 * std::pow(24.0, exponent) + 1.35;
    d.finalReleaseCoef = 1 - std::pow(0.05, 1 / (finalMs * 0.001 * processingRate));

    // The processed path already carries the detector look-ahead: read the wet ring ahead by it.
    d.wetOffset = d.peakWindow + 2 + (values.mode >= 0.5 ? d.bandWindow + 1 : 0);
}

void SignalPath::takeSettings() {
    if (exchange.take(active)) meterSetupRate = 0;
    const unsigned resets = pendingResets.exchange(0, std::memory_order_acquire);
    if (resets == 0) return;
    if (resets & ClearBuffersReset) clearBuffers();
    if (resets & FilterStatesReset) resetFilterStates();
    if (resets & OversamplersReset) resetOversamplers();
    if (resets & VuFiltersReset)
        for (MeterChannel& channel : meterChannels) channel.vuFilter.reset();
}

void SignalPath::clearBuffers() {
    meters.overL = 0;
    meters.overR = 0;
    std::fill(detectorRings.begin(), detectorRings.end(), 0.0);
    for (SlidingMaximum& maximum : maxima) maximum.reset();
    for (SlidingMaximumLanes& maximum : bandMaxima) maximum.reset();
    for (auto* ring : {&dryLeft, &dryRight, &wetLeft, &wetRight, &oversamplingDelayLeft,
                       &oversamplingDelayRight})
        std::fill(ring->begin(), ring->end(), 0.0);
    for (auto* buffer : {&inputLeft, &inputRight, &outputLeft, &outputRight}) buffer->fill(0);
}

void SignalPath::resetFilterStates() {
    envelopes.fill(kEnvelopeStart);
    for (ChannelFilterState& filters : channelFilters) filters.reset();
    for (BiquadState& filter : smoothing) filter.reset();
}

void SignalPath::resetOversamplers() {
    oversamplerLeft->reset();
    oversamplerRight->reset();
}

void SignalPath::resetRingPositions(double sampleRate) {
    delaySize = delayRingSize(sampleRate, core);
    detectorSize = detectorRingSize(sampleRate, core);
    delayWrite = delaySize - 1;
    oversamplingWrite = delaySize - 1;
    detectorWrite = detectorSize - 1;
    stageChunk = std::min(kStageChunk, detectorSize / 2 - 1);
}

void SignalPath::resetVuFilters() {
    for (MeterChannel& channel : meterChannels) channel.vuFilter.reset();
}

void SignalPath::resetMeterValues() {
    meters.meterL = 0;
    meters.meterR = 0;
    for (MeterChannel& channel : meterChannels) {
        channel.value = 0;
        channel.overCounter = 0;
    }
}

// ---- The driver ------------------------------------------------------------------------------

void SignalPath::process(const float* inL, const float* inR, float* outL, float* outR, int frames,
                         double sampleRate) {
    processBlock(inL, inR, outL, outR, frames, sampleRate);
}

void SignalPath::process(const double* inL, const double* inR, double* outL, double* outR,
                         int frames, double sampleRate) {
    processBlock(inL, inR, outL, outR, frames, sampleRate);
}

template <typename Sample>
void SignalPath::processBlock(const Sample* inL, const Sample* inR, Sample* outL, Sample* outR,
                              int frames, double sampleRate) {
    const int delayMask = delaySize - 1;

    takeSettings();
    for (int done = 0; done < frames;) {
        if (done > 0) takeSettings();
        const ProcessingValues& values = active.values;
        int n = std::min(kSubBlock, frames - done);
        readFinite(inL + done, inputLeft.data(), n);
        readFinite(inR + done, inputRight.data(), n);

        // One decision per sub-block, so up- and down-sampling always pair up.
        const bool oversample = core.oversampling && oversampleFactor(values.oversample, sampleRate) == 2;
        if (oversample) {
            COversampler::upsample(*oversamplerLeft, *oversamplerRight, inputLeft.data(), inputRight.data(), n);
            n *= 2;
            // Delays the doubled-rate signal by delayRingSize - 3 samples to match the
            // latency of the path without oversampling: sample i goes in at write + i and the
            // one that comes out is read from write + i + 3, which this block writes only later
            // (n < delayRingSize - 3). So all of them are read first, then all written.
            const int read = (oversamplingWrite + 3) & delayMask;
            for (auto [ring, samples] : {std::pair{oversamplingDelayLeft.data(), inputLeft.data()},
                                         std::pair{oversamplingDelayRight.data(), inputRight.data()}}) {
                double delayed[2 * kSubBlock];
                copyFromRing(ring, delayMask, read, delayed, n);
                copyIntoRing(ring, delayMask, oversamplingWrite, samples, n);
                std::copy_n(delayed, n, samples);
            }
            oversamplingWrite = (oversamplingWrite + n) & delayMask;
        } else if (core.oversampling) {
            // The oversamplers' latency is part of the path's either way.
            oversamplerLeft->inputDelay(inputLeft.data(), n);
            oversamplerRight->inputDelay(inputRight.data(), n);
        }

        runKernel(n, sampleRate * (oversample ? 2 : 1));

        if (oversample) {
            COversampler::downsample(*oversamplerLeft, *oversamplerRight, outputLeft.data(), outputRight.data(), n / 2);
            n /= 2;
            if (values.brickwall) {
                const double limit = values.outputGain;
                for (int i = 0; i < n; ++i) {
                    auto& left = outputLeft[static_cast<std::size_t>(i)];
                    auto& right = outputRight[static_cast<std::size_t>(i)];
                    left = std::clamp(left, -limit, limit);
                    right = std::clamp(right, -limit, limit);
                }
            }
        } else if (core.oversampling) {
            oversamplerLeft->outputDelay(outputLeft.data(), n);
            oversamplerRight->outputDelay(outputRight.data(), n);
        }

        // Left first: when the host gives one output buffer for both, it ends up with the right.
        writeSamples(outputLeft.data(), outL + done, n);
        writeSamples(outputRight.data(), outR + done, n);
        done += n;
    }
    raiseOverFlags();
}

void SignalPath::raiseOverFlags() {
    const double overCount = active.values.overCount;
    std::atomic<float>* flags[2] = {&meters.overL, &meters.overR};
    for (int channel = 0; channel < 2; ++channel) {
        MeterChannel& meter = meterChannels[static_cast<std::size_t>(channel)];
        if (meter.overCounter >= overCount) {
            flags[channel]->store(1.0f, std::memory_order_relaxed);
            meter.overCounter = 0;
        }
    }
}

void SignalPath::runKernel(int frames, double processingRate) {
    // The meter constants cost three powers: worked out again only when the settings or the
    // rate have changed, and only while someone looks.
    const ProcessingValues& values = active.values;
    if (meters.meterEnabled.load(std::memory_order_relaxed) != 0 && meterSetupRate != processingRate) {
        meterSetup = MeterSetup::from(values, active.vu, processingRate);
        meterSetupRate = processingRate;
    }
    const MeterSetup& meter = meterSetup;
    if (!values.processOn)
        processThrough(frames, meter);
    else if (values.monoStereo > 0.5f) {
        if (values.linked)
            values.multiband ? processMultiLinked(frames, meter) : processSingleLinked(frames, meter);
        else
            values.multiband ? processMultiUnlinked(frames, meter) : processSingleUnlinked(frames, meter);
    } else {
        values.multiband ? processMultiMono(frames, meter) : processSingleMono(frames, meter);
    }
}
