// Every processing kernel against a second, deliberately plain model written from the
// algorithm's description: one frame at a time, the ring-walk sliding maximum, the constants of
// the automatic release looked up per kernel and stage. Filters, windows and coefficients come
// from their own tested objects; what is checked here is how the kernels put them together.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>

#include "effect/dsp/biquad.h"
#include "tests/effect/dsp/signal_path_fixture.h"

namespace {

using namespace testing_dsp;

// Mono processes one channel and passes the other; Linked drives both channels from one detector
// fed by the louder of the two; Unlinked gives each channel its own detector.
enum class Kind { Mono, Linked, Unlinked };

// k, m, c, factor of the automatic release: D = k fast / (slow + 1e-6),
// step = (pk - e) coefficient (m D / (D + 1) + c) factor.
struct Release {
    // With single's constants and fast equal to slow, D = 0.18, m D / (D + 1) + c = 0.558, and
    // times factor 1.4 the release step is about 0.78 of the plain one.
    double k, m, c, factor;
};

// Maps driven envelope h to output level; both knee types reach 1 at h = 1 and stay there above.
// kneeType 0 blends the hard limit min(h, 1) with the parabola 2h - h², weighted by kneeAmount: h
// = 0.5 and f = 0.5 give 0.5·0.5 + 0.5·0.75 = 0.625.
double curve(const ProcessingValues& v, double h) {
    if (v.kneeType == 0) {
        const double f = v.kneeAmount;
        const double p = h < 1 ? 2 * h - h * h : 1;
        return (1 - f) * std::min(h, 1.0) + f * p;
    }
    // The other knee first maps h through a h / (h + a - 1), which keeps 1 at 1, then applies the
    // parabola. kneeAmount 1 gives a = 1.4, so h = 0.5 maps to 0.778 and then 0.951.
    const double a = 1.4 * std::pow(30.0, 1 - std::sqrt(std::sqrt(std::sqrt(v.kneeAmount))));
    const double mapped = a * h / (h + a - 1);
    return mapped < 1 ? 2 * mapped - mapped * mapped : 1;
}

// One envelope follower: a 256-slot ring for the sliding maximum, an envelope starting at 0.0001,
// and two Q 0.5 low-passes whose ratio drives the automatic release.
struct Detector {
    std::vector<double> maxima;
    double envelope = 0.0001;
    CBiquad fast, slow;
    Detector(double fastHz, double slowHz, double rate)
        : maxima(256, 0.0), fast(44100, CBiquad::LowPass, fastHz, 0.5), slow(44100, CBiquad::LowPass, slowHz, 0.5) {
        // The filters are built at 44100 Hz and then moved to rate, so their cutoffs hold at rate.
        fast.setSampleRate(rate);
        slow.setSampleRate(rate);
    }
    // The ring walk: every entry holds the largest peak from its sample to the newest.
    double peak(double p, int write, int read, double offset) {
        // Older entries cover longer spans, so they never hold less than newer ones; the backward
        // walk can stop at the first entry already at least p, and it also stops at read.
        maxima[static_cast<std::size_t>(write)] = p;
        for (int k = (write - 1) & 255; p > maxima[static_cast<std::size_t>(k)] && k != read; k = (k - 1) & 255)
            maxima[static_cast<std::size_t>(k)] = p;
        // The walk never writes read itself, so read is raised here.
        if (p > maxima[static_cast<std::size_t>(read)]) maxima[static_cast<std::size_t>(read)] = p;
        // The window maximum plus a fixed constant and this frame's offset is what the follower
        // receives.
        const double pk = maxima[static_cast<std::size_t>(read)] + 0.0009766 + offset;
        // Once read moves on, this slot lies outside every later walk, so it stays zero until the
        // write index comes round to it again.
        maxima[static_cast<std::size_t>(read)] = 0;
        return pk;
    }
    void follow(double pk, double attack, double release, bool autoRelease, const Release& r, double scale,
                bool floored) {
        // Both low-passes run on every peak, whichever branch follows, so their state keeps
        // tracking the peaks.
        const double s200 = fast.process(pk), s20 = slow.process(pk);
        // A peak above the envelope takes the attack step; otherwise the release step, scaled when
        // autoRelease is on.
        if (pk > envelope) {
            envelope += (pk - envelope) * attack;
        } else if (autoRelease) {
            const double d = r.k * s200 / (s20 + 1e-6);
            envelope += (pk - envelope) * release * (r.m * d / (d + 1) + r.c) * r.factor * scale;
        } else {
            envelope += (pk - envelope) * release;
        }
        // The floor keeps curve(...) / envelope finite. The final brickwall stage passes false
        // because its gain divides only when the envelope is at least 1.
        if (floored) envelope = std::max(envelope, 1e-6);
    }
};

// One channel's state: the 15 Hz high-pass and split filters, the 256-slot lookahead rings for the
// whole signal and the three bands, the 512-slot dry and wet rings, and two 64-sample deques for
// the matching delays.
struct Channel {
    DirectFormFilter highPass;
    CanonicalFilter lowSplit, highSplit;
    std::vector<double> look = std::vector<double>(256, 0.0);
    std::vector<std::vector<double>> bandLook = std::vector<std::vector<double>>(3, std::vector<double>(256, 0.0));
    std::vector<double> dry = std::vector<double>(512, 0.0), wet = std::vector<double>(512, 0.0);
    std::deque<double> inputDelay = std::deque<double>(64, 0.0), outputDelay = std::deque<double>(64, 0.0);
};

// The kernels at 44100 Hz without oversampling, framed by the two 64-sample matching delays.
Stereo referenceKernel(const ProcessingValues& v, const DynamicsValues& d, Kind kind, const Stereo& input) {
    const double rate = 44100;
    const bool multiband = v.multiband != 0;
    Channel channels[2];
    for (Channel& c : channels) {
        c.highPass.designHighPass15(rate);
        c.lowSplit.designHighPass(v.lowCutoffHz, rate);
        c.highSplit.designLowPass(v.highCutoffHz, rate);
    }
    // Detectors: [0] main (left or shared), [1] main right; bands low, mid, high for the left
    // (or shared) channel, then for the right.
    std::vector<Detector> detectors = {{200, 20, rate}, {200, 20, rate}, {50, 5, rate},    {200, 20, rate},
                                       {1000, 100, rate}, {200, 20, rate}, {200, 20, rate}, {200, 20, rate}};
    const Release single{0.18, 3, 0.1, 1.4}, unlinkedLeft{0.18, 4, 0.1, 1.4};
    const Release band{0.15, 2, 0.1, 1.5}, linkedHigh{0.15, 2, 0.15, 1.5}, finalStage{0.2, 4, 0.1, 1.3};
    // Routing applies only to Mono: leftRight below 0.333 gives 0, below 0.66 gives 1, otherwise
    // 2; a leftRight of 0.5 gives routing 1.
    const int routing = kind != Kind::Mono ? 0 : v.leftRight < 0.333f ? 0 : v.leftRight < 0.66f ? 1 : 2;
    const int processedCount = kind == Kind::Mono ? 1 : 2;

    // Frame t writes the 512 rings at slot t-1 and reads dry at slot t, written 511 frames
    // earlier. With peak window W the lookahead delays W+1 frames and wet is read W+2 slots ahead
    // of its write, 512-(W+2) frames back, so wet also totals 511. Multiband adds bandWindow+1 to
    // both.
    int detectorWrite = 255, delayWrite = 511;
    int wetRead = (delayWrite + d.peakWindow + 2 + (multiband ? d.bandWindow + 1 : 0)) & 511;
    // The offset flips sign every frame, so the inputs, filters and peaks it reaches alternate
    // between +1e-16 and -1e-16.
    double offset = 1e-16;
    Stereo output{std::vector<double>(input.left.size()), std::vector<double>(input.left.size())};
    for (std::size_t frame = 0; frame < input.left.size(); ++frame) {
        double in[2] = {input.left[frame], input.right[frame]};
        // Pushing and then popping the front returns the input 64 frames late, zero at first.
        for (int c = 0; c < 2; ++c) {
            channels[c].inputDelay.push_back(in[c]);
            in[c] = channels[c].inputDelay.front();
            channels[c].inputDelay.pop_front();
        }
        // Both read positions come from the write position before it advances at the end of the
        // frame.
        const int w = detectorWrite, readPeak = (w - d.peakWindow - 1) & 255, readBand = (w - d.bandWindow - 1) & 255;
        // Next, x[0] always carries the processed channel: routing 2 swaps so it holds the right
        // input, and the output placement swaps back.
        offset = -offset;
        // Processed channels first: mono routing "right" processes the right input.
        double x[2] = {in[routing == 2 ? 1 : 0] + offset, in[routing == 2 ? 0 : 1] + offset};
        double processed[2] = {0, 0};
        if (!multiband) {
            double z[2];
            for (int c = 0; c < processedCount; ++c) {
                Channel& ch = channels[c];
                const double y = ch.highPass.process(x[c], offset);
                // In single-band Mono the dry ring holds the high-passed signal; the stereo kinds
                // keep the unfiltered input.
                ch.dry[static_cast<std::size_t>(delayWrite)] = kind == Kind::Mono ? y : x[c];
                const double hl = ch.lowSplit.process(y, offset), lh = ch.highSplit.process(y, offset);
                // The low complement y - hl and the high complement y - lh are added at (gain -
                // 1); with adjust gains of 1.5 and 0.7, z = y + 0.5 low - 0.3 high.
                z[c] = y + (y - hl) * (v.lowAdjustGain - 1) + (y - lh) * (v.highAdjustGain - 1);
                ch.look[static_cast<std::size_t>(w)] = z[c];
            }
            // The passing Mono channel goes unprocessed through its dry ring.
            if (kind == Kind::Mono) channels[1].dry[static_cast<std::size_t>(delayWrite)] = x[1];
            double gain[2];
            if (kind == Kind::Unlinked) {
                for (int c = 0; c < 2; ++c) {
                    Detector& det = detectors[static_cast<std::size_t>(c)];
                    const double pk = det.peak(std::fabs(1.0115795 * z[c]), w, readPeak, offset);
                    // Unlinked left uses unlinkedLeft's m = 4, right uses single's m = 3; neither
                    // scales the release.
                    det.follow(pk, d.attackCoef, d.releaseCoef, v.autoRelease, c == 0 ? unlinkedLeft : single, 1, true);
                    // For kneeType 0 with kneeAmount 0 and h below 1, curve(h) = h and the gain is
                    // driveGain times kneeScale; once h reaches 1 the gain is 1 / envelope,
                    // holding envelope times gain at 1.
                    gain[c] = curve(v, det.envelope * v.driveGain * v.kneeScale) / det.envelope;
                }
            } else {
                // Linked takes the louder channel so that one gain serves both.
                const double p = kind == Kind::Mono ? std::fabs(1.0115795 * z[0])
                                                    : std::max(std::fabs(1.0115795 * z[0]), std::fabs(1.0115795 * z[1]));
                Detector& det = detectors[0];
                const double pk = det.peak(p, w, readPeak, offset);
                // Only Linked scales its automatic release by autoReleaseScale.
                det.follow(pk, d.attackCoef, d.releaseCoef, v.autoRelease, single,
                           kind == Kind::Linked ? d.autoReleaseScale : 1, true);
                gain[0] = gain[1] = curve(v, det.envelope * v.driveGain * v.kneeScale) / det.envelope;
            }
            for (int c = 0; c < processedCount; ++c) {
                // The lookahead sample read here is peakWindow + 1 frames old, and the peak just
                // taken spans it and every newer sample, so its gain already covers the W samples
                // after it.
                processed[c] = channels[c].look[static_cast<std::size_t>(readPeak)] * gain[c];
                if (v.brickwall) processed[c] = std::clamp(processed[c], -1.0, 1.0);
            }
        } else {
            double bands[2][3];
            for (int c = 0; c < processedCount; ++c) {
                Channel& ch = channels[c];
                // Multiband stores the dry signal before the high-pass, in Mono too.
                ch.dry[static_cast<std::size_t>(delayWrite)] = x[c];
                const double y = ch.highPass.process(x[c], offset);
                const double hl = ch.lowSplit.process(y, offset), lh = ch.highSplit.process(y, offset);
                // Unscaled, the three bands sum back to y, as the split-filter test shows; low and
                // high are then scaled by their adjust gains.
                bands[c][0] = (y - hl) * v.lowAdjustGain;
                bands[c][1] = hl - (y - lh);
                bands[c][2] = (y - lh) * v.highAdjustGain;
                for (int b = 0; b < 3; ++b) ch.bandLook[static_cast<std::size_t>(b)][static_cast<std::size_t>(w)] = bands[c][b];
            }
            if (kind == Kind::Mono) channels[1].dry[static_cast<std::size_t>(delayWrite)] = x[1];
            double sum[2] = {0, 0};
            for (int b = 0; b < 3; ++b) {
                // Linked's high band uses linkedHigh, whose c is 0.15 instead of 0.1.
                const Release& r = b == 2 && kind == Kind::Linked ? linkedHigh : band;
                const double sat = v.bandSat[static_cast<std::size_t>(b)];
                double gain[2];
                for (int c = 0; c < (kind == Kind::Unlinked ? 2 : 1); ++c) {
                    // Detectors 2 to 4 serve the shared or left bands, 5 to 7 the right's.
                    Detector& det = detectors[static_cast<std::size_t>(2 + b + 3 * c)];
                    const double p = kind == Kind::Unlinked ? std::fabs(bands[c][b])
                                     : kind == Kind::Mono  ? std::fabs(bands[0][b])
                                                           : std::max(std::fabs(bands[0][b]), std::fabs(bands[1][b]));
                    const double pk = det.peak(p, w, readPeak, offset);
                    det.follow(pk, d.attackCoef, d.bandReleaseCoef[static_cast<std::size_t>(b)], v.autoRelease, r, 1, true);
                    // sat moves the band's ceiling to sat: at a large envelope the curve gives 1
                    // and envelope times gain equals sat, so bandSat {0.5, 1, 2} holds the low
                    // band to 0.5 and lets the high band reach 2.
                    gain[c] = curve(v, det.envelope * v.driveGain * v.kneeScale / sat) * sat / det.envelope;
                }
                if (kind != Kind::Unlinked) gain[1] = gain[0];
                // Each band's lookahead sample is read at readPeak, peakWindow + 1 frames old,
                // like the single-band path.
                for (int c = 0; c < processedCount; ++c)
                    sum[c] += channels[c].bandLook[static_cast<std::size_t>(b)][static_cast<std::size_t>(readPeak)] * gain[c];
            }
            // The band sum goes into the main lookahead ring for a second delay of bandWindow + 1
            // frames.
            for (int c = 0; c < processedCount; ++c) channels[c].look[static_cast<std::size_t>(w)] = sum[c];
            if (v.brickwall) {
                double gain[2];
                for (int c = 0; c < (kind == Kind::Unlinked ? 2 : 1); ++c) {
                    Detector& det = detectors[static_cast<std::size_t>(c)];
                    const double p = kind == Kind::Unlinked ? std::fabs(1.0115795 * sum[c])
                                     : kind == Kind::Mono  ? std::fabs(1.0115795 * sum[0])
                                                           : std::max(std::fabs(1.0115795 * sum[0]), std::fabs(1.0115795 * sum[1]));
                    // The final stage's maxima share the single-band rings' slots, read at bandWindow.
                    const double pk = det.peak(p, w, readBand, offset);
                    det.follow(pk, d.bandAttackCoef, d.finalReleaseCoef, v.autoRelease, finalStage, 1, false);
                    // The final stage only reduces: below envelope 1 the gain is 1, above it 1 /
                    // envelope brings the level to 1, and the clamp then bounds the sample to ±1.
                    gain[c] = det.envelope < 1 ? 1 : 1 / det.envelope;
                }
                if (kind != Kind::Unlinked) gain[1] = gain[0];
                for (int c = 0; c < processedCount; ++c)
                    processed[c] = std::clamp(channels[c].look[static_cast<std::size_t>(readBand)] * gain[c], -1.0, 1.0);
            } else {
                // Without the brickwall the band sum passes after its second delay with no gain.
                for (int c = 0; c < processedCount; ++c) processed[c] = channels[c].look[static_cast<std::size_t>(readBand)];
            }
        }
        double wet[2];
        for (int c = 0; c < processedCount; ++c) {
            // Each processed channel's wet sample is scaled by ceilingGain before its ring delay.
            channels[c].wet[static_cast<std::size_t>(delayWrite)] = processed[c] * v.ceilingGain;
            wet[c] = channels[c].wet[static_cast<std::size_t>(wetRead)];
        }
        // The write index advances before the dry read, which makes that read 511 frames old.
        delayWrite = (delayWrite + 1) & 511;
        wetRead = (wetRead + 1) & 511;
        double out[2];
        for (int c = 0; c < 2; ++c) {
            const double dry = channels[c].dry[static_cast<std::size_t>(delayWrite)];
            // With a mix of 0.8 and an output gain of 0.9, out = 0.9 (0.2 dry + 0.8 wet); the
            // passing Mono channel gets outputGain times dry.
            out[c] = c < processedCount ? v.outputGain * (dry + v.mixAmount * (wet[c] - dry)) : v.outputGain * dry;
        }
        // Mono routing 0 sends the processed channel to both outputs; routing 1 keeps left
        // processed and right passing; routing 2 returns the processed right input to the right
        // and the passing left input to the left.
        double left = out[0], right = processedCount == 2 ? out[1] : out[0];
        if (routing == 1) right = out[1];
        if (routing == 2) {
            left = out[1];
            right = out[0];
        }
        // Advancing after every read keeps readPeak and readBand tied to this frame's write slot.
        detectorWrite = (detectorWrite + 1) & 255;
        double result[2] = {left, right};
        // The output matching delay adds the second 64 frames.
        for (int c = 0; c < 2; ++c) {
            channels[c].outputDelay.push_back(result[c]);
            result[c] = channels[c].outputDelay.front();
            channels[c].outputDelay.pop_front();
        }
        output.left[frame] = result[0];
        output.right[frame] = result[1];
    }
    return output;
}

TEST(KernelReference, EveryKernelMatchesThePlainModel) {
    struct Setting {
        const char* name;
        int autoRelease, longRelease, kneeType;
        double kneeAmount, driveGain, speed;
        int brickwall;
        float leftRight;
    };
    // Five cases varying automatic and long release, knee type and amount, drive, speed, brickwall
    // and the Mono routing.
    const Setting settings[] = {
        {"default", 0, 0, 0, 0.0, 1, 1, 1, 0},          {"auto", 1, 0, 0, 0.5, 4, 0.6, 1, 0},
        {"auto long", 1, 1, 1, 0.3, 2, 0.2, 1, 0.5f},   {"soft knee", 0, 1, 1, 1.0, 8, 0, 0, 1},
        {"auto no wall", 1, 0, 0, 1.0, 3, 0.9, 0, 0.5f},
    };
    Stereo input{noise(6000, 0.3, 21), noise(6000, 0.2, 22)};
    // Loud bursts at different times in each channel make the followers attack and release, and
    // make Linked and Unlinked differ.
    for (std::size_t i = 2000; i < 2600; ++i) input.left[i] *= 4;  // a loud burst, then release
    for (std::size_t i = 3000; i < 3100; ++i) input.right[i] *= 6;
    for (const KernelChoice& kernel : kKernels) {
        // Kernels with processOn off are skipped.
        if (!kernel.processOn) continue;
        const Kind kind = kernel.monoStereo < 0.5f ? Kind::Mono : kernel.linked ? Kind::Linked : Kind::Unlinked;
        for (const Setting& s : settings) {
            ProcessingValues values = defaultPreset();
            choose(values, kernel);
            values.autoRelease = s.autoRelease;
            values.longRelease = s.longRelease;
            values.kneeType = s.kneeType;
            values.kneeAmount = s.kneeAmount;
            values.driveGain = s.driveGain;
            values.speed = s.speed;
            values.brickwall = s.brickwall;
            values.leftRight = s.leftRight;
            values.release = 0.7;
            // releaseFactor = 0.25 × 16^0.7, about 1.741.
            values.releaseFactor = 0.25 * std::pow(16.0, 0.7);
            values.lowAdjustGain = 1.5;
            values.highAdjustGain = 0.7;
            values.ceilingGain = 0.8;
            values.outputGain = 0.9;
            values.mixAmount = 0.8;
            values.bandSat = {0.5, 1, 2};
            values.bandRel = {2, 1, 0.5};
            auto path = makePath(values, 44100);
            // The model takes values and dynamics from the built path, so both use the same
            // derived coefficients and only how the kernels combine them is compared.
            const Stereo expected = referenceKernel(path->settings().values, path->dynamics(), kind, input);
            const Stereo actual = run(*path, input, 44100, 300);
            const std::string where = std::string(kernel.name) + " " + s.name;
            // Each channel must agree with the model to within 1e-12.
            EXPECT_LT(largestDifference(actual.left, expected.left, 0), 1e-12) << where;
            EXPECT_LT(largestDifference(actual.right, expected.right, 0), 1e-12) << where;

            // The plain build of the kernels gives the very same bits as the AVX build, with
            // and without oversampling.
            if (!SignalPath::vectorKernelsAvailable()) continue;
            // Oversampling off, then on; the whole output vectors must be equal, bit for bit.
            for (const int fat : {0, 1}) {
                values.oversample = fat;
                auto vector = makePath(values, 44100);
                auto plain = makePath(values, 44100);
                plain->useVectorKernels(false);
                const Stereo fromVector = run(*vector, input, 44100, 300);
                const Stereo fromPlain = run(*plain, input, 44100, 300);
                EXPECT_TRUE(fromPlain.left == fromVector.left && fromPlain.right == fromVector.right)
                    << where << (fat ? " with FAT" : "");
            }
        }
    }
}

}  // namespace
