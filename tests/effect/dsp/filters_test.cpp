// Filters and oversampler against their formulas: DC and stop-band gains, delays, passband loss.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "effect/dsp/biquad.h"
#include "effect/dsp/oversampler.h"
#include "effect/dsp/split_filters.h"

namespace {

// Steady-state amplitude of a sine through `filter`, measured after it settles.
template <typename Filter>
double sineGain(Filter&& run, double frequencyHz, double rate) {
    // Settling lasts one second of samples, then four periods are measured. rate / frequencyHz is
    // truncated first, so at 200 Hz and 44100 Hz it gives 220 and the loop runs 44100 + 880
    // samples.
    const int settle = static_cast<int>(rate);
    double peak = 0;
    for (int i = 0; i < settle + static_cast<int>(rate / frequencyHz) * 4; ++i) {
        const double y = run(std::sin(2 * std::numbers::pi * frequencyHz * i / rate));
        // Only samples after the first second count. The largest sampled value stands in for the
        // amplitude, so it can sit slightly below the true crest when no sample lands on it.
        if (i > settle) peak = std::max(peak, std::fabs(y));
    }
    return peak;
}

// A second-order low-pass with Q 0.5 falls about 40 dB per decade well above its cutoff. At 200
// Hz, ten times the 20 Hz cutoff, the gain is near (20/200)^2 = 0.01, or -40 dB, and 1 dB either
// way is allowed.
TEST(CBiquad, LowPassPassesDcAndAttenuatesADecadeUpByFortyDecibels) {
    CBiquad filter(44100, CBiquad::LowPass, 20, 0.5);
    double y = 0;
    // One second of constant input lets the 20 Hz filter settle; a low-pass passes DC at unity
    // gain, so the last output must be 1 to within 1e-9.
    for (int i = 0; i < 44100; ++i) y = filter.process(1.0);
    EXPECT_NEAR(y, 1.0, 1e-9);
    // Clearing the state keeps the DC already settled in the filter out of the sine measurement.
    filter.reset();
    const double gain = sineGain([&](double x) { return filter.process(x); }, 200, 44100);
    EXPECT_NEAR(20 * std::log10(gain), -40, 1.0);
}

// Cutoffs past Nyquist are held at 0.499 times the sample rate: 30000 Hz at 44100 Hz becomes
// 22005.9 Hz, and 50000 Hz at 88200 Hz becomes 44011.8 Hz.
TEST(CBiquad, CutoffIsLimitedBelowNyquist) {
    CBiquad filter(44100, CBiquad::LowPass, 30000, 0.5);
    EXPECT_NEAR(filter.cutoff(), 0.499 * 44100, 1e-9);
    // The rate changes before the cutoff, so the limit checked is the one for the new rate.
    filter.setSampleRate(88200);
    filter.setCutoff(50000);
    EXPECT_NEAR(filter.cutoff(), 0.499 * 88200, 1e-9);
    // A thousand samples of DC at the limited cutoff must stay finite, so the coefficients at the
    // edge still give a stable filter.
    double y = 0;
    for (int i = 0; i < 1000; ++i) y = filter.process(1.0);
    EXPECT_TRUE(std::isfinite(y));
}

// lowSplit is designed as a 100 Hz high-pass and highSplit as a 4 kHz low-pass; the bands are
// built from their complements as the kernels build them.
TEST(SplitFilters, ThreeBandsSumBackToTheInput) {
    ChannelFilters filters;
    filters.lowSplit.designHighPass(100, 44100);
    filters.highSplit.designLowPass(4000, 44100);
    for (int i = 0; i < 2000; ++i) {
        // Two sines at 0.37 and 0.011 radians per sample put energy above and below both split
        // points.
        const double y = std::sin(i * 0.37) + 0.5 * std::sin(i * 0.011);
        const double highPassed = filters.lowSplit.process(y, 0);
        const double lowPassed = filters.highSplit.process(y, 0);
        // low + mid + high = (y - hp) + (hp - y + lp) + (y - lp) = y whatever the filters output,
        // so the 1e-12 check bounds only rounding, not the filters' responses.
        const double low = y - highPassed;
        const double high = y - lowPassed;
        const double mid = highPassed - (y - lowPassed);
        EXPECT_NEAR(low + mid + high, y, 1e-12);
    }
}

// The 15 Hz high-pass must block DC to within 1e-3 after one second, and pass a 1 kHz sine, far
// above its cutoff, at unity gain to within 1e-3.
TEST(SplitFilters, FifteenHertzHighPassBlocksDc) {
    DirectFormFilter highPass;
    highPass.designHighPass15(44100);
    double y = 0;
    for (int i = 0; i < 44100; ++i) y = highPass.process(1.0, 0);
    EXPECT_NEAR(y, 0, 1e-3);
    // Reset so the DC step response does not linger into the sine measurement.
    highPass.reset();
    EXPECT_NEAR(sineGain([&](double x) { return highPass.process(x, 0); }, 1000, 44100), 1, 1e-3);
}

// The stored tables against their window formulas.
TEST(COversampler, TablesFollowTheirFormulas) {
    // The windowed-sinc core over a 255-sample span: sin(πi/2) is zero at every even i, so the
    // even taps vanish, and tap 0 is set to 0.5 directly because the formula is 0/0 there.
    const auto sinc = [](int i) {
        return i == 0 ? 0.5 : std::sin(0.5 * std::numbers::pi * i) / (256 * std::sin(std::numbers::pi * i / 255));
    };
    // Tap 0 is left to the half-band test below. Each table holds one side of a symmetric filter,
    // as the halfBand model further down shows by pairing samples on both sides of the centre.
    for (int i = 1; i < COversampler::kHalfTaps; ++i) {
        // Blackman (0.42, 0.5, 0.08) and Hann windows centred on tap 0; both reach exactly zero at
        // i = 127.5, where the first cosine is -1 and the second +1.
        const double blackman = 0.42 + 0.5 * std::cos(2 * std::numbers::pi * i / 255) +
                                0.08 * std::cos(4 * std::numbers::pi * i / 255);
        const double hann = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * i / 255);
        const double up = sinc(i) * blackman, down = sinc(i) * hann;
        // The upsampling taps are twice the windowed sinc, the gain an interpolator by two needs
        // for unity passband gain. A product under 1e-16 is expected as exactly 0, because at even
        // i sin(πi/2) comes out as a tiny nonzero double.
        EXPECT_NEAR(COversampler::upTable()[static_cast<std::size_t>(i)], std::fabs(up) < 1e-16 ? 0 : 2 * up, 1e-17) << i;
        EXPECT_NEAR(COversampler::downTable()[static_cast<std::size_t>(i)], std::fabs(down) < 1e-16 ? 0 : down, 1e-17) << i;
    }
}

// Centre taps: the up table's 1 is twice sinc(0) = 0.5, the down table keeps 0.5 itself.
TEST(COversampler, TablesAreHalfBand) {
    const auto& up = COversampler::upTable();
    const auto& down = COversampler::downTable();
    EXPECT_EQ(up[0], 1);
    EXPECT_EQ(down[0], 0.5);
    // The halfBand model below sums odd taps only, which is exact only because every even tap past
    // the centre is exactly zero.
    for (int i = 2; i < COversampler::kHalfTaps; i += 2) {
        EXPECT_EQ(up[static_cast<std::size_t>(i)], 0) << i;
        EXPECT_EQ(down[static_cast<std::size_t>(i)], 0) << i;
    }
    double upSum = 0;
    // Each stored odd tap stands for a symmetric pair, hence the factor 2; the doubled sum is the
    // DC gain of the samples interpolated between inputs, within 5e-3 of 1.
    for (int i = 1; i < COversampler::kHalfTaps; i += 2) upSum += 2 * up[static_cast<std::size_t>(i)];
    EXPECT_NEAR(upSum, 1, 5e-3) << "the interpolated phase has nearly unity DC gain";
}

// A 1 kHz sine goes up and back down in 64-frame blocks. block holds 128 doubles because upsample
// writes 2n samples in place and downsample reads them and leaves n.
TEST(COversampler, UpAndDownDelayBy129SamplesWithTinyPassbandLoss) {
    COversampler oversampler;
    const double rate = 44100;
    const int frames = 8192;
    std::vector<double> input(frames), output(frames);
    for (int i = 0; i < frames; ++i) input[static_cast<std::size_t>(i)] = std::sin(2 * std::numbers::pi * 1000 * i / rate);
    double block[128];
    for (int start = 0; start < frames; start += 64) {
        for (int i = 0; i < 64; ++i) block[i] = input[static_cast<std::size_t>(start + i)];
        oversampler.upsample(block, 64);
        oversampler.downsample(block, 64);
        for (int i = 0; i < 64; ++i) output[static_cast<std::size_t>(start + i)] = block[i];
    }
    // The delay is the lag with the best match, and the gain the ratio of amplitudes there.
    double bestError = 1e9;
    int bestLag = 0;
    // Lags 100 to 159 are scored by the summed absolute difference over input samples 1000 to
    // 5999, late enough for the filters to be full and early enough that i + lag stays below 8192.
    for (int lag = 100; lag < 160; ++lag) {
        double error = 0;
        for (int i = 1000; i < 6000; ++i)
            error += std::fabs(output[static_cast<std::size_t>(i + lag)] - input[static_cast<std::size_t>(i)]);
        if (error < bestError) {
            bestError = error;
            bestLag = lag;
        }
    }
    // 129 base-rate samples: in the sample-by-sample test below, the upsampler's direct phase lags
    // 64 and the downsampler's centre tap 65 more.
    EXPECT_EQ(bestLag, 129);
    double peak = 0;
    // Past sample 2000 the output is steady; its peak must be -0.03 dB within 0.02 dB, the
    // passband loss at 1 kHz.
    for (int i = 2000; i < 8000; ++i) peak = std::max(peak, std::fabs(output[static_cast<std::size_t>(i)]));
    EXPECT_NEAR(20 * std::log10(peak), -0.03, 0.02);
}

// The two matching delays together move the impulse at sample 5 to sample 133, 128 later, across
// 64-frame block boundaries; every other sample must be exactly zero.
TEST(COversampler, MatchingDelaysPassAnImpulse128SamplesLater) {
    COversampler oversampler;
    std::vector<double> output;
    double block[64];
    for (int start = 0; start < 256; start += 64) {
        for (int i = 0; i < 64; ++i) block[i] = (start + i == 5) ? 1.0 : 0.0;
        oversampler.inputDelay(block, 64);
        oversampler.outputDelay(block, 64);
        output.insert(output.end(), block, block + 64);
    }
    for (int i = 0; i < 256; ++i) EXPECT_EQ(output[static_cast<std::size_t>(i)], i == 133 ? 1.0 : 0.0) << i;
}

// The SSE2 and AVX filter loops multiply, then add, in the same order: the same bits on every
// processor, at every block length the driver uses (odd tails included).
TEST(COversampler, PlainAndVectorFilterLoopsGiveTheSameBits) {
    // Both objects get the same noise and block lengths in turn, so their histories stay in step
    // and any difference comes from the filter arithmetic; ASSERT stops at the first differing
    // sample.
    COversampler vector, plain;
    plain.useVectorFilter(false);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 0.5);
    // Lengths 1, 3, 5, 17 and 63 leave partial tails in each loop; the 128-element arrays hold the
    // 2n upsampled samples for n up to 64.
    for (int n : {64, 1, 17, 63, 5, 64, 32, 3}) {
        double a[128], b[128];
        for (int i = 0; i < n; ++i) a[i] = b[i] = noise(random);
        vector.upsample(a, n);
        plain.upsample(b, n);
        for (int i = 0; i < 2 * n; ++i) ASSERT_EQ(a[i], b[i]) << "up, block " << n << " sample " << i;
        vector.downsample(a, n);
        plain.downsample(b, n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(a[i], b[i]) << "down, block " << n << " sample " << i;
    }
}

// Each vector filter path, forced, against the plain one: the same bits over many ring wraps,
// at block lengths that start the filter windows and the shifted copies' runs at every
// alignment (the longest ones filtered in two chunks), with matching-delay blocks mixed in,
// which feed the same histories.
TEST(COversampler, EveryFilterPathGivesThePlainPathsBits) {
    using Path = COversampler::FilterPath;
    // One round feeds 747 frames, so twelve rounds pass through the histories many times. The
    // 256-element arrays hold 2n samples up to n = 128.
    const int lengths[] = {64, 1, 17, 63, 5, 128, 64, 32, 3, 100, 2, 64, 66, 7, 127, 4};
    for (const Path path : {Path::Avx, Path::Avx512}) {
        // A missing path is reported and skipped, so on such a processor nothing is compared for
        // it.
        if (!COversampler::available(path)) {
            std::cout << "this processor lacks filter path " << static_cast<int>(path) << ": not compared\n";
            continue;
        }
        COversampler forced, plain;
        forced.useFilterPath(path);
        plain.useFilterPath(Path::Plain);
        // The forced object must report the requested path before any comparison counts.
        ASSERT_EQ(forced.filterPath(), path);
        std::mt19937 random(11);
        std::normal_distribution<double> noise(0, 0.5);
        for (int round = 0; round < 12; ++round) {
            for (const int n : lengths) {
                double a[256], b[256];
                for (int i = 0; i < n; ++i) a[i] = b[i] = noise(random);
                // In rounds 3, 7 and 11 the odd lengths (1, 17, 63, 5, 3, 7, 127) go through the
                // matching delays only, moving the histories without filtering.
                const bool delays = round % 4 == 3 && n % 2 == 1;
                const std::string where = " at path " + std::to_string(static_cast<int>(path)) + ", round " +
                                          std::to_string(round) + ", block " + std::to_string(n);
                if (delays) {
                    forced.inputDelay(a, n);
                    plain.inputDelay(b, n);
                    forced.outputDelay(a, n);
                    plain.outputDelay(b, n);
                    for (int i = 0; i < n; ++i) ASSERT_EQ(a[i], b[i]) << "delays" << where << ", sample " << i;
                    // Delay-only blocks skip the up and down comparison.
                    continue;
                }
                forced.upsample(a, n);
                plain.upsample(b, n);
                for (int i = 0; i < 2 * n; ++i) ASSERT_EQ(a[i], b[i]) << "up" << where << ", sample " << i;
                forced.downsample(a, n);
                plain.downsample(b, n);
                for (int i = 0; i < n; ++i) ASSERT_EQ(a[i], b[i]) << "down" << where << ", sample " << i;
            }
        }
    }
}

// Both channels through one pass, on every path (and with the two on different paths, which
// take them one at a time), against each channel alone on the plain path: the same bits,
// with matching-delay blocks of one channel mixed in, after which the channels' histories
// stand at different positions.
TEST(COversampler, BothChannelsAtOnceGiveEachChannelsOwnBits) {
    using Path = COversampler::FilterPath;
    const int lengths[] = {64, 1, 17, 63, 5, 128, 64, 32, 3, 100, 2, 64, 66, 7, 127, 4};
    // The last pair puts the channels on different paths, the case that the two-channel calls take
    // one channel at a time.
    const std::pair<Path, Path> pairs[] = {{Path::Plain, Path::Plain}, {Path::Avx, Path::Avx},
                                           {Path::Avx512, Path::Avx512}, {Path::Avx512, Path::Avx}};
    for (const auto& [leftPath, rightPath] : pairs) {
        // left and right go through the two-channel calls; leftAlone and rightAlone are the plain
        // single-channel references they must match.
        COversampler left, right, leftAlone, rightAlone;
        left.useFilterPath(leftPath);
        right.useFilterPath(rightPath);
        leftAlone.useFilterPath(Path::Plain);
        rightAlone.useFilterPath(Path::Plain);
        std::mt19937 random(23);
        std::normal_distribution<double> noise(0, 0.5);
        for (int round = 0; round < 6; ++round)
            for (const int n : lengths) {
                double l[256], r[256], lAlone[256], rAlone[256];
                // Left and right draw alternately from one generator, and each value is copied
                // into its reference buffer.
                for (int i = 0; i < n; ++i) {
                    l[i] = lAlone[i] = noise(random);
                    r[i] = rAlone[i] = noise(random);
                }
                const std::string where = " at paths " + std::to_string(static_cast<int>(left.filterPath())) + "/" +
                                          std::to_string(static_cast<int>(right.filterPath())) + ", round " +
                                          std::to_string(round) + ", block " + std::to_string(n);
                // Rounds 2 and 5 send the odd-length blocks of the left channel through the delays
                // only. The right buffers stay as drawn, so they match trivially below.
                if (round % 3 == 2 && n % 2 == 1) {
                    // The left channel alone: from here on the two histories stand at
                    // different positions.
                    left.inputDelay(l, n);
                    leftAlone.inputDelay(lAlone, n);
                    left.outputDelay(l, n);
                    leftAlone.outputDelay(lAlone, n);
                } else {
                    // Static two-channel upsample; the references then run one channel each on the
                    // plain path.
                    COversampler::upsample(left, right, l, r, n);
                    leftAlone.upsample(lAlone, n);
                    rightAlone.upsample(rAlone, n);
                    for (int i = 0; i < 2 * n; ++i) {
                        ASSERT_EQ(l[i], lAlone[i]) << "up, left" << where << ", sample " << i;
                        ASSERT_EQ(r[i], rAlone[i]) << "up, right" << where << ", sample " << i;
                    }
                    COversampler::downsample(left, right, l, r, n);
                    leftAlone.downsample(lAlone, n);
                    rightAlone.downsample(rAlone, n);
                }
                // Compared after either branch: after the delays for the left, after the full
                // up-and-down otherwise.
                for (int i = 0; i < n; ++i) {
                    ASSERT_EQ(l[i], lAlone[i]) << "down, left" << where << ", sample " << i;
                    ASSERT_EQ(r[i], rAlone[i]) << "down, right" << where << ", sample " << i;
                }
            }
    }
}

// Every path against the filters written out sample by sample over the whole streams, to the
// bit: the histories' moves back to their start (every few blocks, at every alignment) lose
// and shift nothing. Products are added in tap order from zero, as the filter loops add them.
TEST(COversampler, EveryPathGivesTheFiltersWrittenOutSampleBySample) {
    using Path = COversampler::FilterPath;
    const auto& upTable = COversampler::upTable();
    const auto& downTable = COversampler::downTable();
    // Stream sample k (zero before the stream's start).
    const auto at = [](const std::vector<double>& stream, long k) {
        // k < 0 reads as zero, matching histories that start empty.
        return k < 0 ? 0.0 : stream[static_cast<std::size_t>(k)];
    };
    // Output m of the half-band filter: odd tap 2j+1 multiplies the pair m-64+j and m-65-j,
    // symmetric about m-64.5, so j = 0 gives table[1] times (s[m-64] + s[m-65]). The sum starts at
    // 0 and adds in j order, the order the filter loops must match bit for bit.
    const auto halfBand = [&](const std::array<double, COversampler::kHalfTaps>& table, const std::vector<double>& s,
                              long m) {
        double sum = 0;
        for (int j = 0; j < COversampler::kOddTaps; ++j)
            sum += table[static_cast<std::size_t>(2 * j + 1)] * (at(s, m - 64 + j) + at(s, m - 65 - j));
        return sum;
    };
    // Extra 128s and a 9 shift the running position further; each round feeds 948 frames, 5688
    // over six rounds.
    const int lengths[] = {64, 1, 17, 63, 5, 128, 64, 32, 3, 100, 2, 66, 7, 127, 4, 128, 128, 9};
    for (const Path path : {Path::Plain, Path::Avx, Path::Avx512}) {
        if (!COversampler::available(path)) continue;
        COversampler oversampler;
        oversampler.useFilterPath(path);
        std::mt19937 random(17);
        std::normal_distribution<double> noise(0, 0.5);
        std::vector<double> input, upOutput, evens, odds, downOutput;
        for (int round = 0; round < 6; ++round)
            for (const int n : lengths) {
                double block[256];
                // The input is recorded before upsample overwrites the block.
                for (int i = 0; i < n; ++i) input.push_back(block[i] = noise(random));
                oversampler.upsample(block, n);
                upOutput.insert(upOutput.end(), block, block + 2 * n);
                // Even and odd upsampled samples are kept apart because the downsampler model
                // filters the evens and takes the odds through the centre tap alone.
                for (int i = 0; i < n; ++i) {
                    evens.push_back(block[2 * i]);
                    odds.push_back(block[2 * i + 1]);
                }
                oversampler.downsample(block, n);
                downOutput.insert(downOutput.end(), block, block + n);
            }
        // For input m: even output 2m is the half-band interpolation centred at m-64.5, odd output
        // 2m+1 is input m-64 times up[0] = 1, and the downsampled output is 0.5 times odd m-65
        // plus the half-band filter of the evens. Odd m-65 is input m-129, the delay the 1 kHz
        // test finds.
        for (long m = 0; m < static_cast<long>(input.size()); ++m) {
            const auto k = static_cast<std::size_t>(m);
            ASSERT_EQ(upOutput[2 * k], halfBand(upTable, input, m)) << "path " << static_cast<int>(path) << ", up " << m;
            ASSERT_EQ(upOutput[2 * k + 1], upTable[0] * at(input, m - 64)) << "path " << static_cast<int>(path) << ", up " << m;
            ASSERT_EQ(downOutput[k], downTable[0] * at(odds, m - 65) + halfBand(downTable, evens, m))
                << "path " << static_cast<int>(path) << ", down " << m;
        }
    }
}

// The plain path keeps only the plain history; a vector path that takes over mid-stream
// brings its shifted copies up to date first and goes on with the same bits.
TEST(COversampler, AVectorPathTakingOverMidStreamGoesOnWithTheSameBits) {
    // Both objects start on the plain path. switching changes path at blocks 7, 13 and 16 while
    // plain never does, so every switch must continue the plain stream exactly.
    COversampler switching, plain;
    switching.useFilterPath(COversampler::FilterPath::Plain);
    plain.useFilterPath(COversampler::FilterPath::Plain);
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 0.5);
    for (int block = 0; block < 20; ++block) {
        if (block == 7) switching.useFilterPath(COversampler::bestPath());
        if (block == 13) switching.useFilterPath(COversampler::FilterPath::Plain);
        if (block == 16) switching.useFilterPath(COversampler::bestPath());
        // Block lengths 37 to 56 shift where each switch falls in the histories.
        const int n = 37 + block;
        double a[256], b[256];
        for (int i = 0; i < n; ++i) a[i] = b[i] = noise(random);
        switching.upsample(a, n);
        plain.upsample(b, n);
        switching.downsample(a, n);
        plain.downsample(b, n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(a[i], b[i]) << "block " << block << ", sample " << i;
    }
}

}  // namespace
