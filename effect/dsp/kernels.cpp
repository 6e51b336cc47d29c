// The seven processing kernels. Per sample of a sub-block: 15 Hz high-pass, tone shaping or
// band split, look-ahead peak detection, envelope, transfer curve, clamp, ceiling, dry/wet mix
// and output gain. Settings (values, coefficients) are read into locals at the top; memories,
// envelopes and indices are stored back at the end, the settings never. The per-sample steps
// the kernels share are written once here.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "effect/dsp/detector_lanes.h"
#include "effect/dsp/filter_lanes.h"
#include "effect/dsp/signal_path.h"
#include "effect/dsp/transfer_curve.h"

namespace {

constexpr double kDetectorHeadroom = 1.0115795;  // the detector reads 0.1 dB hot
constexpr double kDetectorFloor = 0.0009766;     // about -60 dB: silence still gets a gain
constexpr double kEnvelopeFloor = 1e-6;

enum Ring {
    LookLeft = 0, LookRight = 1,  // single band: look-ahead; three bands: the summed signal
    BandLook = 4,                 // three bands: six rings' room for the bands' look-ahead,
                                  // interleaved (see bandLook below)
};

// Peak maxima. A read index trailing the write index by `window` + 1 sees `window` + 2 peaks.
enum Maximum {
    MaxLeft = 0, MaxRight = 1,    // single band: peak maxima; three bands: final stage
};

// Automatic-release constants: D = k * fast / (slow + 1e-6),
// step = (pk - e) * coefficient * (m * D / (D + 1) + c) * factor.
struct AutoRelease {
    double k, m, c, factor;
};
constexpr AutoRelease kSingleMain{0.18, 3, 0.1, 1.4};
constexpr AutoRelease kSingleUnlinkedLeft{0.18, 4, 0.1, 1.4};
constexpr AutoRelease kBand{0.15, 2, 0.1, 1.5};
constexpr AutoRelease kLinkedHighBand{0.15, 2, 0.15, 1.5};
constexpr AutoRelease kFinalStage{0.2, 4, 0.1, 1.3};

// Attack toward a higher peak, release toward a lower one; with automatic release the release
// speeds up while the fast smoothing runs above the slow one. Both steps are computed, then
// one is chosen (measured a little faster than choosing first).
inline double followEnvelope(double envelope, double peak, double attackCoef, double releaseCoef,
                             bool autoRelease, const AutoRelease& constants, double fast,
                             double slow, double releaseScale = 1) {
    const double rise = envelope + (peak - envelope) * attackCoef;
    double fall;
    if (!autoRelease) {
        fall = envelope + (peak - envelope) * releaseCoef;
    } else {
        const double d = constants.k * fast / (slow + 1e-6);
        fall = envelope + (peak - envelope) * releaseCoef * (constants.m * d / (d + 1) + constants.c) *
                              constants.factor * releaseScale;
    }
    return peak > envelope ? rise : fall;
}

// One detector step for the three bands of one side, in vector lanes (see detector_lanes.h):
// the smoothing pair always sees the peak (it keeps running with the automatic release off),
// the envelope follows it, and the band's gain comes from the envelope. The bands' release
// scale, 1, is left out: x * 1 is x.
class BandDetectorLanes {
public:
    BandDetectorLanes(const BiquadCoefficients* const (&fastCoefficients)[3],
                      const BiquadCoefficients* const (&slowCoefficients)[3],
                      BiquadState* const (&fastFilters)[3], BiquadState* const (&slowFilters)[3],
                      double* const (&envelopes)[3], double attackCoef,
                      const std::array<double, BandCount>& releaseCoefs,
                      const AutoRelease (&constants)[3], const std::array<double, BandCount>& sats)
        : fast(fastCoefficients, fastFilters), slow(slowCoefficients, slowFilters), attack(broadcast(attackCoef)) {
        for (int lane = 0; lane < 4; ++lane) {
            const auto b = static_cast<std::size_t>(lane < 3 ? lane : 0);
            envelope[lane] = *envelopes[b];
            release[lane] = releaseCoefs[b];
            k[lane] = constants[b].k, m[lane] = constants[b].m, c[lane] = constants[b].c;
            factor[lane] = constants[b].factor;
            sat[lane] = sats[b];
        }
    }
    void storeTo(BiquadState* const (&fastFilters)[3], BiquadState* const (&slowFilters)[3],
                 double* const (&envelopes)[3]) const {
        fast.storeTo(fastFilters);
        slow.storeTo(slowFilters);
        for (int lane = 0; lane < 3; ++lane) *envelopes[lane] = envelope[lane];
    }

    // One frame: the bands' peaks in, their gains out.
    Double4 step(Double4 peak, bool autoRelease, const TransferCurve& curve, double driveGain,
                 double kneeScale) {
        const Double4 fastLevel = fast.process(peak);
        const Double4 slowLevel = slow.process(peak);
        const Double4 rise = envelope + (peak - envelope) * attack;
        Double4 fall;
        if (autoRelease) {
            const Double4 ratio = k * fastLevel / (slowLevel + 1e-6);
            fall = envelope + (peak - envelope) * release * (m * ratio / (ratio + 1.0) + c) * factor;
        } else {
            fall = envelope + (peak - envelope) * release;
        }
        envelope = peak > envelope ? rise : fall;
        envelope = envelope < kEnvelopeFloor ? broadcast(kEnvelopeFloor) : envelope;
        return curveLanes(curve, envelope * driveGain * kneeScale / sat) * sat / envelope;
    }

private:
    SmoothingLanes fast, slow;
    Double4 attack;
    Double4 envelope, release, k, m, c, factor, sat;
};

// The three bands of one channel in the lanes of a detector's vector, the low band again in
// the spare lane; and the magnitude of each lane (the sign bit cleared, as fabs does).
inline Double4 bandLanesOf(const double (&bands)[BandCount]) {
    return Double4{bands[LowBand], bands[MidBand], bands[HighBand], bands[LowBand]};
}
inline Double4 magnitude(Double4 x) {
    using Bits = long long __attribute__((vector_size(32)));
    constexpr long long kAllButSign = 0x7fffffffffffffffLL;
    return reinterpret_cast<Double4>(reinterpret_cast<Bits>(x) & Bits{kAllButSign, kAllButSign, kAllButSign, kAllButSign});
}

inline double clampUnit(double x) { return std::min(std::max(x, -1.0), 1.0); }

// Routing of the mono kernels, from the normalized L R value.
enum Routing { RouteBoth, RouteLeft, RouteRight };
inline Routing routingOf(float leftRight) {
    return leftRight < 0.333f ? RouteBoth : leftRight < 0.66f ? RouteLeft : RouteRight;
}

// The mono kernels process one channel and pass the other through: which is which.
struct MonoSources {
    const double* processed;
    const double* other;
};
inline MonoSources monoSources(Routing routing, const double* left, const double* right) {
    return routing == RouteRight ? MonoSources{right, left} : MonoSources{left, right};
}

}  // namespace

void SignalPath::processThrough(int frames, const MeterSetup& meter) {
    const bool metering = meters.meterEnabled.load(std::memory_order_relaxed) != 0;
    MeterLanes meterLanes(meter, meterChannels);
    const int delayMask = delaySize - 1;
    const int detectorMask = detectorSize - 1;
    double offset = denormalOffset;
    int write = delayWrite;
    for (int i = 0; i < frames; ++i) {
        const auto frame = static_cast<std::size_t>(i);
        offset = -offset;
        const double inL = inputLeft[frame] + offset;
        const double inR = inputRight[frame] + offset;
        dryLeft[static_cast<std::size_t>(write)] = inL;
        dryRight[static_cast<std::size_t>(write)] = inR;
        write = (write + 1) & delayMask;
        outputLeft[frame] = dryLeft[static_cast<std::size_t>(write)];
        outputRight[frame] = dryRight[static_cast<std::size_t>(write)];
        if (metering) {
            meterLanes.update(pairOf(inL, inR), pairOf(outputLeft[frame], outputRight[frame]),
                              pairOf(1), false);
        }
    }
    delayWrite = write;
    detectorWrite = (detectorWrite + frames) & detectorMask;
    denormalOffset = offset;
    if (metering) {
        meterLanes.storeTo(meterChannels);
        meters.meterL.store(meterChannels[0].value, std::memory_order_relaxed);
        meters.meterR.store(meterChannels[1].value, std::memory_order_relaxed);
    }
}

void SignalPath::processSingleMono(int frames, const MeterSetup& meter) {
    vectorKernels ? processSingleAvx<Layout::Mono>(frames, meter) : processSingle<Layout::Mono>(frames, meter);
}
void SignalPath::processSingleLinked(int frames, const MeterSetup& meter) {
    vectorKernels ? processSingleAvx<Layout::Linked>(frames, meter) : processSingle<Layout::Linked>(frames, meter);
}
void SignalPath::processSingleUnlinked(int frames, const MeterSetup& meter) {
    vectorKernels ? processSingleAvx<Layout::Unlinked>(frames, meter) : processSingle<Layout::Unlinked>(frames, meter);
}
void SignalPath::processMultiMono(int frames, const MeterSetup& meter) {
    vectorKernels ? processMultiAvx<Layout::Mono>(frames, meter) : processMulti<Layout::Mono>(frames, meter);
}
void SignalPath::processMultiLinked(int frames, const MeterSetup& meter) {
    vectorKernels ? processMultiAvx<Layout::Linked>(frames, meter) : processMulti<Layout::Linked>(frames, meter);
}
void SignalPath::processMultiUnlinked(int frames, const MeterSetup& meter) {
    vectorKernels ? processMultiAvx<Layout::Unlinked>(frames, meter) : processMulti<Layout::Unlinked>(frames, meter);
}

// The same kernels compiled for AVX: the three-band detectors' four lanes fit one register.
// Without fused multiply-add both builds round every operation alike.
template <SignalPath::Layout layout>
void SignalPath::processSingleAvx(int frames, const MeterSetup& meter) {
    processSingle<layout>(frames, meter);
}
template <SignalPath::Layout layout>
void SignalPath::processMultiAvx(int frames, const MeterSetup& meter) {
    processMulti<layout>(frames, meter);
}

// Three passes per chunk of frames, each a short loop the processor can overlap across frames:
// filters and peaks, then the detector and envelope (the only long recursion), then gains, mix
// and output. Arithmetic and ring order are those of one pass per frame.
template <SignalPath::Layout layout>
void SignalPath::processSingle(int frames, const MeterSetup& meter) {
    constexpr bool mono = layout == Layout::Mono;
    constexpr bool unlinked = layout == Layout::Unlinked;
    const ProcessingValues v = active.values;
    const DynamicsValues d = active.dynamics;
    const double passGain = passThroughGain(v);
    const TransferCurve curve = TransferCurve::from(v);
    const bool metering = meters.meterEnabled.load(std::memory_order_relaxed) != 0;
    MeterLanes meterLanes(meter, meterChannels);
    const bool autoRelease = v.autoRelease != 0;
    const bool brickwall = v.brickwall != 0;
    const Routing routing = mono ? routingOf(v.leftRight) : RouteBoth;
    const double lowAdjust = v.lowAdjustGain - 1;
    const double highAdjust = v.highAdjustGain - 1;
    const double releaseScaleMain = layout == Layout::Linked ? d.autoReleaseScale : 1;
    const AutoRelease& mainRelease = unlinked ? kSingleUnlinkedLeft : kSingleMain;

    const int delayMask = delaySize - 1;
    const int detectorMask = detectorSize - 1;
    int write = detectorWrite;
    int read = (write - d.peakWindow - 1) & detectorMask;
    int delay = delayWrite;
    int wetRead = (delay + d.wetOffset) & delayMask;
    double offset = denormalOffset;
    double envelopeLeft = envelopes[0];
    double envelopeRight = envelopes[1];
    double* lookLeft = detectorRing(LookLeft);
    double* lookRight = detectorRing(LookRight);
    SlidingMaximum& maxLeft = maxima[MaxLeft];
    SlidingMaximum& maxRight = maxima[MaxRight];
    const int peakSpan = d.peakWindow + 2;
    double* dry[2] = {dryLeft.data(), dryRight.data()};
    double* wet[2] = {wetLeft.data(), wetRight.data()};
    // Filter states live in locals (registers) for the sub-block and are stored back after it;
    // the coefficients are read from the settings and never stored. Each detector's fast and
    // slow smoothing filters step together in two lanes.
    const BiquadCoefficients* const mainCoefficients[2] = {&active.smoothing[MainFast], &active.smoothing[MainSlow]};
    const BiquadCoefficients* const rightCoefficients[2] = {&active.smoothing[MainRightFast],
                                                            &active.smoothing[MainRightSlow]};
    BiquadState* const mainFilters[2] = {&smoothing[MainFast], &smoothing[MainSlow]};
    BiquadState* const rightFilters[2] = {&smoothing[MainRightFast], &smoothing[MainRightSlow]};
    SmoothingPair mainSmoothing(mainCoefficients, mainFilters);
    SmoothingPair rightSmoothing(rightCoefficients, rightFilters);
    const ChannelCoefficients coefficients = active.channel;  // a local: no store can alias it
    std::array<ChannelFilterState, 2> filters = channelFilters;
    double* peakLeft = stageScratch[0].data();
    double* peakRight = stageScratch[1].data();
    double* highPassed = stageScratch[2].data();

    // Filters, high-passed and tone-shaped signal of one channel.
    const auto shape = [&](ChannelFilterState& filters, double x, double& highPassed) {
        const double y = filters.highPass15.process(coefficients.highPass15, x, offset);
        highPassed = y;
        const double lowSplit = filters.lowSplit.process(coefficients.lowSplit, y, offset);
        const double highSplit = filters.highSplit.process(coefficients.highSplit, y, offset);
        return y + (y - lowSplit) * lowAdjust + (y - highSplit) * highAdjust;
    };
    // Envelope gain from a peak: returns g and updates the envelope.
    const auto gainFor = [&](double& envelope, double peak, SmoothingPair& smoothingPair,
                             const AutoRelease& constants, double releaseScale) {
        const Double2 levels = smoothingPair.process(Double2{peak, peak});
        envelope = followEnvelope(envelope, peak, d.attackCoef, d.releaseCoef, autoRelease, constants,
                                  levels[0], levels[1], releaseScale);
        envelope = std::max(envelope, kEnvelopeFloor);
        return curve(envelope * v.driveGain * v.kneeScale) / envelope;
    };
    const MonoSources sources = monoSources(routing, inputLeft.data(), inputRight.data());
    PairedChannelFilters paired(coefficients, filters[0], filters[1]);  // stereo: both channels in two lanes
    const Double4 adjust{lowAdjust, lowAdjust, highAdjust, highAdjust};

    // 1. Filters into the look-ahead rings; the peak each detector sees.
    const auto filterPass = [&](int first, int count) __attribute__((always_inline)) {
        for (int i = 0; i < count; ++i) {
            const auto frame = static_cast<std::size_t>(first + i);
            const auto w = static_cast<std::size_t>(write);
            const auto k = static_cast<std::size_t>(i);
            offset = -offset;
            if constexpr (mono) {
                const double z = shape(filters[0], sources.processed[frame] + offset, highPassed[k]);
                lookLeft[w] = z;
                peakLeft[k] = std::fabs(kDetectorHeadroom * z);
            } else {
                const Double2 x = pairOf(inputLeft[frame], inputRight[frame]) + offset;
                const Double2 y = paired.highPass15.process(x, offset);
                // (y - lowSplit) * lowAdjust and (y - highSplit) * highAdjust, in one vector each step.
                const Double4 ys{y[0], y[1], y[0], y[1]};
                const Double4 adjusted = (ys - paired.splits.process(y, offset)) * adjust;
                const Double2 z = y + lowHalf(adjusted) + highHalf(adjusted);
                lookLeft[w] = z[0];
                lookRight[w] = z[1];
                const Double2 scaled = kDetectorHeadroom * z;
                if constexpr (unlinked) {
                    peakLeft[k] = std::fabs(scaled[0]);
                    peakRight[k] = std::fabs(scaled[1]);
                } else {
                    peakLeft[k] = std::max(std::fabs(scaled[0]), std::fabs(scaled[1]));
                }
            }
            write = (write + 1) & detectorMask;
        }
    };

    // 2. Detectors and envelopes: the peaks become gains, in place.
    const auto detectorPass = [&](int count) __attribute__((always_inline)) {
        for (int i = 0; i < count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            offset = -offset;
            if constexpr (unlinked) {
                const double peakL = maxLeft.push(peakLeft[k], peakSpan) + kDetectorFloor + offset;
                const double peakR = maxRight.push(peakRight[k], peakSpan) + kDetectorFloor + offset;
                peakLeft[k] = gainFor(envelopeLeft, peakL, mainSmoothing, kSingleUnlinkedLeft, 1);
                peakRight[k] = gainFor(envelopeRight, peakR, rightSmoothing, kSingleMain, 1);
            } else {
                const double peak = maxLeft.push(peakLeft[k], peakSpan) + kDetectorFloor + offset;
                peakLeft[k] = gainFor(envelopeLeft, peak, mainSmoothing, mainRelease, releaseScaleMain);
            }
        }
    };

    // 3. Gains on the delayed signal, wet and dry rings, mix, output and meters.
    const auto outputPass = [&](int first, int count) __attribute__((always_inline)) {
        const double* gainLeft = peakLeft;
        const double* gainRight = unlinked ? peakRight : peakLeft;
        for (int i = 0; i < count; ++i) {
            const auto frame = static_cast<std::size_t>(first + i);
            const auto k = static_cast<std::size_t>(i);
            const auto r = static_cast<std::size_t>(read);
            offset = -offset;
            double delayedLeft = lookLeft[r] * gainLeft[k];
            double delayedRight = 0;
            double inputSeen[2];
            if constexpr (mono) {
                inputSeen[0] = sources.processed[frame] + offset;
                inputSeen[1] = sources.other[frame] + offset;
                dry[1][delay] = inputSeen[1];
                dry[0][delay] = highPassed[k];  // the processed dry path carries the high-passed signal
                if (brickwall) delayedLeft = clampUnit(delayedLeft);
            } else {
                inputSeen[0] = inputLeft[frame] + offset;
                inputSeen[1] = inputRight[frame] + offset;
                dry[0][delay] = inputSeen[0];
                dry[1][delay] = inputSeen[1];
                delayedRight = lookRight[r] * gainRight[k];
                if (brickwall) {
                    delayedLeft = clampUnit(delayedLeft);
                    delayedRight = clampUnit(delayedRight);
                }
            }

            // Wet ring, then the dry entries written delayRingSize - 1 frames ago.
            wet[0][delay] = delayedLeft * v.ceilingGain;
            const double wetLeftValue = wet[0][wetRead];
            double wetRightValue = 0;
            if constexpr (!mono) {
                wet[1][delay] = delayedRight * v.ceilingGain;
                wetRightValue = wet[1][wetRead];
            }
            delay = (delay + 1) & delayMask;
            wetRead = (wetRead + 1) & delayMask;
            const double dryFirst = dry[0][delay];
            const double drySecond = dry[1][delay];
            const double outFirst = v.outputGain * (dryFirst + v.mixAmount * (wetLeftValue - dryFirst));

            if constexpr (mono) {
                const double outOther = passGain * drySecond;
                double meterGain[2] = {gainLeft[k], gainLeft[k]};
                double meterInput[2] = {inputSeen[0], inputSeen[0]};
                switch (routing) {
                    case RouteBoth:
                        outputLeft[frame] = outputRight[frame] = outFirst;
                        break;
                    case RouteLeft:
                        outputLeft[frame] = outFirst;
                        outputRight[frame] = outOther;
                        meterGain[1] = v.smallSignalGain;
                        meterInput[1] = inputSeen[1];
                        break;
                    case RouteRight:
                        outputLeft[frame] = outOther;
                        outputRight[frame] = outFirst;
                        meterGain[0] = v.smallSignalGain;
                        meterInput[0] = inputSeen[1];
                        break;
                }
                if (metering) {
                    meterLanes.update(pairOf(meterInput[0], meterInput[1]), pairOf(outputLeft[frame], outputRight[frame]),
                                      pairOf(meterGain[0], meterGain[1]), true);
                }
            } else {
                outputLeft[frame] = outFirst;
                outputRight[frame] = v.outputGain * (drySecond + v.mixAmount * (wetRightValue - drySecond));
                if (metering) {
                    meterLanes.update(pairOf(inputSeen[0], inputSeen[1]), pairOf(outputLeft[frame], outputRight[frame]),
                                      pairOf(gainLeft[k], gainRight[k]), true);
                }
            }
            read = (read + 1) & detectorMask;
        }
    };

    for (int first = 0; first < frames; first += stageChunk) {
        const int count = std::min(stageChunk, frames - first);
        const double chunkOffset = offset;
        filterPass(first, count);
        offset = chunkOffset;
        detectorPass(count);
        offset = chunkOffset;
        outputPass(first, count);
    }

    if constexpr (!mono) paired.storeTo(filters[0], filters[1]);
    detectorWrite = write;
    delayWrite = delay;
    denormalOffset = offset;
    envelopes[0] = envelopeLeft;
    envelopes[1] = envelopeRight;
    channelFilters = filters;
    mainSmoothing.storeTo(mainFilters);
    rightSmoothing.storeTo(rightFilters);
    if (metering) {
        meterLanes.storeTo(meterChannels);
        meters.meterL.store(meterChannels[0].value, std::memory_order_relaxed);
        meters.meterR.store(meterChannels[1].value, std::memory_order_relaxed);
    }
}

// Passes per chunk, as in the single-band kernels: filters and band peaks, then the three band
// detectors side by side, then the sum, the limiter's detectors, its gains, mix and output.
template <SignalPath::Layout layout>
void SignalPath::processMulti(int frames, const MeterSetup& meter) {
    constexpr bool mono = layout == Layout::Mono;
    constexpr bool unlinked = layout == Layout::Unlinked;
    constexpr int channels = mono ? 1 : 2;
    constexpr int detectors = unlinked ? 2 : 1;  // per band, and final stages
    const ProcessingValues v = active.values;
    const DynamicsValues d = active.dynamics;
    const double passGain = passThroughGain(v);
    const TransferCurve curve = TransferCurve::from(v);
    const bool metering = meters.meterEnabled.load(std::memory_order_relaxed) != 0;
    MeterLanes meterLanes(meter, meterChannels);
    const bool autoRelease = v.autoRelease != 0;
    const bool brickwall = v.brickwall != 0;
    const Routing routing = mono ? routingOf(v.leftRight) : RouteBoth;
    const AutoRelease bandRelease[BandCount] = {
        kBand, kBand, layout == Layout::Linked ? kLinkedHighBand : kBand};
    // Smoothing pairs per band and detector (left or shared, right).
    const Smoothing bandSmoothing[2][BandCount] = {{LowFast, MidFast, HighFast},
                                                   {LowRightFast, MidRightFast, HighRightFast}};
    // Envelopes: final stage main/right; bands low, mid, high for left (or shared) and right.
    constexpr int finalEnvelope[2] = {0, 1};
    constexpr int bandEnvelope[2][BandCount] = {{2, 4, 6}, {3, 5, 7}};

    const int delayMask = delaySize - 1;
    const int detectorMask = detectorSize - 1;
    int write = detectorWrite;
    int readPeak = (write - d.peakWindow - 1) & detectorMask;
    int readBand = (write - d.bandWindow - 1) & detectorMask;
    int delay = delayWrite;
    int wetRead = (delay + d.wetOffset) & delayMask;
    double offset = denormalOffset;
    std::array<double, kEnvelopes> envelope = envelopes;
    double* dry[2] = {dryLeft.data(), dryRight.data()};
    double* wet[2] = {wetLeft.data(), wetRight.data()};
    // The bands' look-ahead of both channels, interleaved: one frame's six values side by side
    // (channel, then band), so a frame is written and read in one place.
    double* const bandLook = detectorRing(BandLook);
    const auto bandAt = [](int position, int channel, int band) __attribute__((always_inline)) {
        return static_cast<std::size_t>(position * 2 * BandCount + channel * BandCount + band);
    };
    double* sumRing[2] = {detectorRing(LookLeft), detectorRing(LookRight)};
    // Per detector, frame and band: the peak each frame feeds the detector, then the band's
    // gain, four lanes a frame (see bandStage).
    double* bandPeak[2] = {bandStage.data(), bandStage.data() + 4 * kStageChunk};
    // Per channel: the processed signal and the gain the meters show.
    double* processed[2] = {stageScratch[6].data(), stageScratch[7].data()};
    double* processedGain[2] = {stageScratch[8].data(), stageScratch[9].data()};
    // Per final detector: the peak it sees, then the limiter's gain.
    double* finalPeak[2] = {stageScratch[0].data(), stageScratch[1].data()};
    // Filter states live in locals for the sub-block and are stored back after it; the
    // coefficients are read from the settings and never stored.
    const ChannelCoefficients coefficients = active.channel;  // a local: no store can alias it
    const std::array<BiquadCoefficients, SmoothingCount>& smoothCoefficients = active.smoothing;
    std::array<ChannelFilterState, 2> channel = channelFilters;
    std::array<BiquadState, SmoothingCount> smooth = smoothing;
    // The final stages' fast and slow smoothing filters, each pair in two lanes.
    const BiquadCoefficients* const finalCoefficients[2][2] = {
        {&smoothCoefficients[MainFast], &smoothCoefficients[MainSlow]},
        {&smoothCoefficients[MainRightFast], &smoothCoefficients[MainRightSlow]}};
    BiquadState* const finalFilters[2][2] = {{&smooth[MainFast], &smooth[MainSlow]},
                                             {&smooth[MainRightFast], &smooth[MainRightSlow]}};
    SmoothingPair finalSmoothing[2] = {SmoothingPair(finalCoefficients[0], finalFilters[0]),
                                       SmoothingPair(finalCoefficients[1], finalFilters[1])};
    // The bands' detectors of each side, three lanes of one vector, and the filters of both
    // channels in two lanes: loaded once here and stored back at the end.
    const BiquadCoefficients* bandFastCoefficients[2][BandCount];
    const BiquadCoefficients* bandSlowCoefficients[2][BandCount];
    BiquadState* bandFast[2][BandCount];
    BiquadState* bandSlow[2][BandCount];
    double* bandEnvelopes[2][BandCount];
    for (int det = 0; det < 2; ++det) {
        for (int b = 0; b < BandCount; ++b) {
            const auto pair = static_cast<std::size_t>(bandSmoothing[det][b]);
            bandFastCoefficients[det][b] = &smoothCoefficients[pair];
            bandSlowCoefficients[det][b] = &smoothCoefficients[pair + 1];
            bandFast[det][b] = &smooth[pair];
            bandSlow[det][b] = &smooth[pair + 1];
            bandEnvelopes[det][b] = &envelope[static_cast<std::size_t>(bandEnvelope[det][b])];
        }
    }
    BandDetectorLanes bandLanes[2] = {
        {bandFastCoefficients[0], bandSlowCoefficients[0], bandFast[0], bandSlow[0], bandEnvelopes[0],
         d.attackCoef, d.bandReleaseCoef, bandRelease, v.bandSat},
        {bandFastCoefficients[1], bandSlowCoefficients[1], bandFast[1], bandSlow[1], bandEnvelopes[1],
         d.attackCoef, d.bandReleaseCoef, bandRelease, v.bandSat}};
    PairedChannelFilters paired(coefficients, channel[0], channel[1]);
    const Double4 adjust{v.lowAdjustGain, v.lowAdjustGain, v.highAdjustGain, v.highAdjustGain};
    const MonoSources sources = monoSources(routing, inputLeft.data(), inputRight.data());

    // 1. High-pass and band split per channel; each band into its look-ahead ring.
    const auto filterPass = [&](int first, int count) __attribute__((always_inline)) {
        int ringWrite = write;
        for (int i = 0; i < count; ++i) {
            const auto frame = static_cast<std::size_t>(first + i);
            const auto w = static_cast<std::size_t>(ringWrite);
            const auto k = static_cast<std::size_t>(i);
            offset = -offset;
            double band[2][BandCount];
            if constexpr (mono) {
                ChannelFilterState& filters = channel[0];
                const double y =
                    filters.highPass15.process(coefficients.highPass15, sources.processed[frame] + offset, offset);
                const double highPassed = filters.lowSplit.process(coefficients.lowSplit, y, offset);
                const double lowPassed = filters.highSplit.process(coefficients.highSplit, y, offset);
                band[0][LowBand] = (y - highPassed) * v.lowAdjustGain;
                band[0][HighBand] = (y - lowPassed) * v.highAdjustGain;
                band[0][MidBand] = highPassed - (y - lowPassed);
            } else {
                const Double2 x = pairOf(inputLeft[frame], inputRight[frame]) + offset;
                const Double2 y = paired.highPass15.process(x, offset);
                // The low splits pass the highs and the high splits the lows: y minus each is the
                // low and high band before their gains, in one vector.
                const Double4 split = paired.splits.process(y, offset);
                const Double4 rest = Double4{y[0], y[1], y[0], y[1]} - split;
                const Double4 adjusted = rest * adjust;
                const Double2 low = lowHalf(adjusted);
                const Double2 high = highHalf(adjusted);
                const Double2 mid = lowHalf(split) - highHalf(rest);
                for (int c = 0; c < 2; ++c) {
                    band[c][LowBand] = low[c];
                    band[c][MidBand] = mid[c];
                    band[c][HighBand] = high[c];
                }
            }
            if constexpr (mono) {
                for (int b = 0; b < BandCount; ++b) bandLook[bandAt(static_cast<int>(w), 0, b)] = band[0][b];
            } else {
                // The frame's six values formed in registers and stored as two vectors.
                const Double4 first{band[0][LowBand], band[0][MidBand], band[0][HighBand], band[1][LowBand]};
                const Double2 second{band[1][MidBand], band[1][HighBand]};
                static_assert(LowBand == 0 && MidBand == 1 && HighBand == 2);
                std::memcpy(&bandLook[bandAt(static_cast<int>(w), 0, 0)], &first, sizeof first);
                std::memcpy(&bandLook[bandAt(static_cast<int>(w), 1, MidBand)], &second, sizeof second);
            }
            // Each detector's peaks in the lanes of one vector (the spare lane repeats the low
            // band, as the detector's vector does), formed in registers: stored one lane at a
            // time, a vector could not be read back until the stores had left.
            const Double4 zero = broadcast(0);
            Double4 peakInput[2];
            if constexpr (unlinked) {
                peakInput[0] = magnitude(bandLanesOf(band[0]));
                peakInput[1] = magnitude(bandLanesOf(band[1]));
            } else if constexpr (mono) {
                const Double4 single = magnitude(bandLanesOf(band[0]));
                peakInput[0] = zero < single ? single : zero;
            } else {
                const Double4 left = magnitude(bandLanesOf(band[0]));
                const Double4 right = magnitude(bandLanesOf(band[1]));
                const Double4 larger = zero < left ? left : zero;
                peakInput[0] = larger < right ? right : larger;
            }
            for (int det = 0; det < detectors; ++det) {
                double peaks[SlidingMaximumLanes::kLanes];
                std::memcpy(peaks, &peakInput[det], sizeof peaks);
                bandMaxima[static_cast<std::size_t>(det)].push(peaks, d.peakWindow + 2, &bandPeak[det][4 * k]);
            }
            ringWrite = (ringWrite + 1) & detectorMask;
        }
    };

    // 2. Band detectors: peak maxima become gains, in place, the three bands of a side in the
    //    lanes of one vector.
    const auto detectorPass = [&](int count, double chunkOffset) __attribute__((always_inline)) {
        for (int det = 0; det < detectors; ++det) {
            offset = chunkOffset;
            for (int i = 0; i < count; ++i) {
                const auto k = static_cast<std::size_t>(i);
                offset = -offset;
                Double4 peak;
                std::memcpy(&peak, &bandPeak[det][4 * k], sizeof peak);
                peak = peak + kDetectorFloor + offset;
                const Double4 gain = bandLanes[det].step(peak, autoRelease, curve, v.driveGain, v.kneeScale);
                std::memcpy(&bandPeak[det][4 * k], &gain, sizeof gain);
            }
        }
    };

    // 3. Sum of the gained bands into the final stage's ring, and the peak each final detector
    //    sees (brick-wall limiter only).
    const auto sumPass = [&](int count) __attribute__((always_inline)) {
        for (int i = 0; i < count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const auto w = static_cast<std::size_t>(write);
            const auto rPeak = static_cast<std::size_t>(readPeak);

            double sum[2] = {0, 0};
            double smallestGain[2] = {1e300, 1e300};
            for (int b = 0; b < BandCount; ++b) {
                for (int c = 0; c < channels; ++c) {
                    const double gain = bandPeak[unlinked ? c : 0][4 * k + static_cast<std::size_t>(b)];
                    sum[c] += bandLook[bandAt(static_cast<int>(rPeak), c, b)] * gain;
                    smallestGain[c] = std::min(smallestGain[c], gain);
                }
            }
            for (int c = 0; c < channels; ++c) sumRing[c][w] = sum[c];
            if (brickwall) {
                for (int det = 0; det < detectors; ++det) {
                    double peakInput = 0;
                    for (int c = 0; c < channels; ++c)
                        if (!unlinked || c == det)
                            peakInput = std::max(peakInput, std::fabs(kDetectorHeadroom * sum[c]));
                    finalPeak[det][k] = peakInput;
                }
            }
            for (int c = 0; c < 2; ++c) processedGain[c][k] = smallestGain[c];

            write = (write + 1) & detectorMask;
            readPeak = (readPeak + 1) & detectorMask;
        }
    };

    // 4. The brick-wall limiter's detectors, the only long recursion of the final stage, each
    //    in a short loop of its own with its state in locals: peaks become gains, in place.
    const auto limiterPass = [&](int count, double chunkOffset) __attribute__((always_inline)) {
        for (int det = 0; det < detectors; ++det) {
            SlidingMaximum& maximum = maxima[static_cast<std::size_t>(MaxLeft + det)];
            SmoothingPair smoothingPair = finalSmoothing[det];
            double e = envelope[static_cast<std::size_t>(finalEnvelope[det])];
            double* peaks = finalPeak[det];
            double chain = chunkOffset;
            for (int i = 0; i < count; ++i) {
                const auto k = static_cast<std::size_t>(i);
                chain = -chain;
                const double peak = maximum.push(peaks[k], d.bandWindow + 2) + kDetectorFloor + chain;
                const Double2 levels = smoothingPair.process(Double2{peak, peak});
                // No floor here: the gain is 1 until the envelope passes full scale.
                e = followEnvelope(e, peak, d.bandAttackCoef, d.finalReleaseCoef, autoRelease, kFinalStage,
                                   levels[0], levels[1]);
                peaks[k] = e < 1 ? 1 : 1 / e;
            }
            finalSmoothing[det] = smoothingPair;
            envelope[static_cast<std::size_t>(finalEnvelope[det])] = e;
        }
    };

    // 5. The limiter's gains on the delayed sum, or just its delay: the processed signal.
    const auto finalStagePass = [&](int count) __attribute__((always_inline)) {
        for (int i = 0; i < count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const auto rBand = static_cast<std::size_t>(readBand);
            if (brickwall) {
                double finalGain[2];
                for (int det = 0; det < detectors; ++det) finalGain[det] = finalPeak[det][k];
                if constexpr (!unlinked) finalGain[1] = finalGain[0];
                for (int c = 0; c < channels; ++c) processed[c][k] = clampUnit(sumRing[c][rBand] * finalGain[c]);
                for (int c = 0; c < 2; ++c) processedGain[c][k] = processedGain[c][k] * finalGain[c];
            } else {
                for (int c = 0; c < channels; ++c) processed[c][k] = sumRing[c][rBand];
            }
            readBand = (readBand + 1) & detectorMask;
        }
    };

    // 6. Dry and wet rings, mix, output gain and meters.
    const auto outputPass = [&](int first, int count) __attribute__((always_inline)) {
        for (int i = 0; i < count; ++i) {
            const auto frame = static_cast<std::size_t>(first + i);
            const auto k = static_cast<std::size_t>(i);
            offset = -offset;

            // Inputs and dry rings (raw inputs in every three-band kernel).
            double input[2];
            double other = 0;
            if constexpr (mono) {
                input[0] = sources.processed[frame] + offset;
                other = sources.other[frame] + offset;
                dry[0][delay] = input[0];
                dry[1][delay] = other;
            } else {
                input[0] = inputLeft[frame] + offset;
                input[1] = inputRight[frame] + offset;
                dry[0][delay] = input[0];
                dry[1][delay] = input[1];
            }

            // Wet ring, mix with the dry entries, output gain.
            for (int c = 0; c < channels; ++c) wet[c][delay] = processed[c][k] * v.ceilingGain;
            double wetValue[2] = {wet[0][wetRead], 0};
            if constexpr (!mono) wetValue[1] = wet[1][wetRead];
            delay = (delay + 1) & delayMask;
            wetRead = (wetRead + 1) & delayMask;
            double out[2];
            for (int c = 0; c < channels; ++c) {
                const double dryValue = dry[c][delay];
                out[c] = v.outputGain * (dryValue + v.mixAmount * (wetValue[c] - dryValue));
            }
            double meterGain[2] = {processedGain[0][k], processedGain[1][k]};
            double meterInput[2] = {input[0], mono ? input[0] : input[1]};
            if constexpr (mono) {
                const double outOther = passGain * dry[1][delay];
                meterGain[1] = meterGain[0];
                switch (routing) {
                    case RouteBoth:
                        outputLeft[frame] = outputRight[frame] = out[0];
                        break;
                    case RouteLeft:
                        outputLeft[frame] = out[0];
                        outputRight[frame] = outOther;
                        meterGain[1] = v.smallSignalGain;
                        meterInput[1] = other;
                        break;
                    case RouteRight:
                        outputLeft[frame] = outOther;
                        outputRight[frame] = out[0];
                        meterGain[0] = v.smallSignalGain;
                        meterInput[0] = other;
                        meterInput[1] = input[0];
                        break;
                }
            } else {
                outputLeft[frame] = out[0];
                outputRight[frame] = out[1];
            }
            if (metering) {
                meterLanes.update(pairOf(meterInput[0], meterInput[1]), pairOf(outputLeft[frame], outputRight[frame]),
                                  pairOf(meterGain[0], meterGain[1]), true);
            }
        }
    };

    for (int first = 0; first < frames; first += stageChunk) {
        const int count = std::min(stageChunk, frames - first);
        const double chunkOffset = offset;
        filterPass(first, count);
        detectorPass(count, chunkOffset);
        sumPass(count);
        if (brickwall) limiterPass(count, chunkOffset);
        finalStagePass(count);
        offset = chunkOffset;
        outputPass(first, count);
    }

    if constexpr (!mono) paired.storeTo(channel[0], channel[1]);
    for (int det = 0; det < detectors; ++det)
        bandLanes[det].storeTo(bandFast[det], bandSlow[det], bandEnvelopes[det]);
    detectorWrite = write;
    delayWrite = delay;
    denormalOffset = offset;
    envelopes = envelope;
    channelFilters = channel;
    finalSmoothing[0].storeTo(finalFilters[0]);
    finalSmoothing[1].storeTo(finalFilters[1]);
    smoothing = smooth;
    if (metering) {
        meterLanes.storeTo(meterChannels);
        meters.meterL.store(meterChannels[0].value, std::memory_order_relaxed);
        meters.meterR.store(meterChannels[1].value, std::memory_order_relaxed);
    }
}
