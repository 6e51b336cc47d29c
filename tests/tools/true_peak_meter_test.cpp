// The true-peak meter against a reference written here: the band-limited waveform rebuilt by a
// long Kaiser-windowed sinc (1024 samples either side) and read at 16 points per sample around
// every stretch that comes near the peak. Signals that defeat short interpolators: a quarter-rate
// sine sampled 45 degrees off its crests, a tone at 0.45 fs, clipped and limited music, and the
// demo rendered through two factory presets by the built tools.
#include "tools/render/true_peak_meter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/tools/render_fixture.h"

namespace {

using namespace render_fixture;

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 60; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// The reference: 16x, a sinc of 1024 taps with a Kaiser window, evaluated directly (no polyphase
// tables shared with the meter), on one channel of interleaved samples.
double referenceTruePeak(const std::vector<double>& interleaved, int channels, int channel) {
    constexpr long kReach = 512;
    constexpr int kOversampling = 16;
    constexpr double kBeta = 12;
    // kernel[j][k + kReach - 1]: the weight of sample n - k at the point n + j/16.
    static const std::vector<std::vector<double>> kernel = [] {
        std::vector<std::vector<double>> table(kOversampling, std::vector<double>(2 * kReach));
        for (int j = 0; j < kOversampling; ++j)
            for (long k = -kReach + 1; k <= kReach; ++k) {
                const double d = static_cast<double>(k) + static_cast<double>(j) / kOversampling;
                const double r = d / static_cast<double>(kReach);
                const double window =
                    besselI0(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / besselI0(kBeta);
                table[static_cast<std::size_t>(j)][static_cast<std::size_t>(k + kReach - 1)] =
                    d == 0 ? 1.0 : std::sin(std::numbers::pi * d) / (std::numbers::pi * d) * window;
            }
        return table;
    }();
    const auto frames = static_cast<long>(interleaved.size() / static_cast<std::size_t>(channels));
    std::vector<double> x(static_cast<std::size_t>(frames + 2 * kReach),
                          0.0);  // padded with silence
    for (long n = 0; n < frames; ++n)
        x[static_cast<std::size_t>(n + kReach)] =
            interleaved[static_cast<std::size_t>(n * channels + channel)];
    double samplePeak = 0;
    for (double sample : x) samplePeak = std::max(samplePeak, std::fabs(sample));
    double peak = samplePeak;
    // A crest 8 dB above every sample within four of it does not occur in these signals;
    // everything nearer the top is read.
    for (long n = 4; n + 5 < static_cast<long>(x.size()); ++n) {
        double nearby = 0;
        for (long k = n - 3; k <= n + 4; ++k)
            nearby = std::max(nearby, std::fabs(x[static_cast<std::size_t>(k)]));
        if (nearby < samplePeak * 0.4) continue;
        for (int j = 1; j < kOversampling; ++j) {
            const std::vector<double>& weights = kernel[static_cast<std::size_t>(j)];
            double sum = 0;
            for (long k = -kReach + 1; k <= kReach; ++k) {
                const long index = n - k;
                if (index < 0 || index >= static_cast<long>(x.size())) continue;
                sum += x[static_cast<std::size_t>(index)] *
                       weights[static_cast<std::size_t>(k + kReach - 1)];
            }
            peak = std::max(peak, std::fabs(sum));
        }
    }
    return peak;
}

double meterTruePeak(const std::vector<double>& interleaved, int channels) {
    TruePeakMeter meter(channels);
    // Uneven blocks, as a render feeds them.
    for (std::size_t start = 0, block = 1;
         start < interleaved.size() / static_cast<std::size_t>(channels);
         start += block, block = block * 3 % 1021 + 1) {
        const std::size_t frames =
            std::min(block, interleaved.size() / static_cast<std::size_t>(channels) - start);
        meter.add(interleaved.data() + start * static_cast<std::size_t>(channels), frames);
    }
    return meter.truePeak();
}

double decibels(double linear) { return 20 * std::log10(linear); }

// Faded in and out over 2000 samples: a tone that starts or stops at once rings above its
// amplitude in any long interpolator.
std::vector<double> tone(double cyclesPerSample, double amplitude, double phase,
                         std::size_t frames) {
    std::vector<double> samples(frames);
    constexpr double kFade = 2000;
    for (std::size_t n = 0; n < frames; ++n) {
        const double edge = std::min(static_cast<double>(n), static_cast<double>(frames - 1 - n));
        const double fade =
            edge >= kFade ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge / kFade);
        samples[n] =
            fade * amplitude *
            std::sin(2 * std::numbers::pi * cyclesPerSample * static_cast<double>(n) + phase);
    }
    return samples;
}

// Drums and chords with bright noise, as the demo has them; `shape` turns it into a master.
std::vector<double> music(std::size_t frames, double gain, double (*shape)(double)) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    std::vector<double> samples(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / 48000;
        const double beat = std::fmod(t, 0.25);
        const double kick = std::sin(2 * std::numbers::pi * 55 * t) * std::exp(-beat / 0.08);
        const double hat = noise(random) * std::exp(-beat / 0.01);
        double chord = 0;
        for (double f : {440.0, 554.4, 659.3, 3520.0, 9000.0})
            chord += 0.15 * std::sin(2 * std::numbers::pi * f * t);
        samples[n] = shape(gain * (0.6 * kick + 0.3 * hat + chord));
    }
    return samples;
}

double hardClip(double x) { return std::clamp(x, -0.9, 0.9); }
double limit(double x) { return 0.95 * std::tanh(3 * x); }

TEST(TruePeakMeter, ReadsWithinATenthOfADecibelOfTheReference) {
    struct Case {
        const char* what;
        std::vector<double> signal;
        double knownPeak;  // 0 when only the reference knows
    };
    const Case cases[] = {
        {"fs/4 at 45 degrees", tone(0.25, 0.5, std::numbers::pi / 4, 48000), 0.5},
        // Its samples fall on 20 phases 18 degrees apart, here 9 degrees either side of the crest;
        // a short interpolator's droop near fs/2 reads it at the samples' level.
        {"0.45 fs", tone(0.45, 0.7, std::numbers::pi / 2 + std::numbers::pi / 20, 48000), 0.7},
        {"0.45 fs, the other side",
         tone(0.45, 0.7, std::numbers::pi / 2 - std::numbers::pi / 20, 48000), 0.7},
        {"clipped music", music(24000, 1.6, hardClip), 0},
        {"limited music", music(24000, 1.2, limit), 0},
    };
    for (const Case& c : cases) {
        const double reference = referenceTruePeak(c.signal, 1, 0);
        const double measured = meterTruePeak(c.signal, 1);
        EXPECT_NEAR(decibels(measured), decibels(reference), 0.1) << c.what;
        if (c.knownPeak > 0) {
            EXPECT_NEAR(decibels(measured), decibels(c.knownPeak), 0.05) << c.what;
        }
        double samplePeak = 0;
        for (double x : c.signal) samplePeak = std::max(samplePeak, std::fabs(x));
        // Each signal hides its peak between the samples.
        EXPECT_GT(decibels(reference) - decibels(samplePeak), 0.1) << c.what;
    }
}

TEST(TruePeakMeter, TakesTheLoudestChannelAndTheRingOutAfterTheLastSample) {
    // Left quiet, right a quarter-rate tone whose last samples are its largest.
    std::vector<double> stereo(2 * 1000, 0.0);
    const std::vector<double> right = tone(0.25, 0.8, std::numbers::pi / 4, 1000);
    for (std::size_t n = 0; n < 1000; ++n) {
        stereo[2 * n] = 0.01;
        stereo[2 * n + 1] = right[n];
    }
    EXPECT_NEAR(meterTruePeak(stereo, 2), referenceTruePeak(stereo, 2, 1), 0.01);
    EXPECT_EQ(meterTruePeak({}, 2), 0.0);
}

double jsonNumber(const std::string& json, const std::string& object, const std::string& key) {
    const auto start = json.find("\"" + object + "\"");
    std::smatch match;
    const std::string rest = json.substr(start == std::string::npos ? 0 : start);
    if (!std::regex_search(rest, match, std::regex("\"" + key + "\": (-?[0-9.]+)")))
        return std::nan("");
    return std::stod(match[1]);
}

// What the renderer prints for its processed demo against the reference on the file it wrote.
TEST_F(RenderTest, TruePeakOfTheDemoRendersMatchesTheReference) {
    const std::string demo = path("demo.wav");
    ASSERT_EQ(
        std::system((quoted(CALORVANE_DEMO_SIGNAL) + " " + quoted(demo) + " --seconds 1").c_str()),
        0);
    for (const char* preset : {"Mix Finalize 1", "Guitar Track"}) {
        const std::string out = path(std::string(preset) + ".wav");
        ASSERT_EQ(render(quoted(demo) + " " + quoted(out) + " --json --preset " + quoted(preset)),
                  0)
            << log();
        const Audio rendered = readFile(out);
        double reference = 0;
        for (int channel = 0; channel < rendered.channels; ++channel)
            reference = std::max(
                reference, referenceTruePeak(rendered.interleaved, rendered.channels, channel));
        EXPECT_NEAR(jsonNumber(log(), "output_levels", "true_peak_dbtp"), decibels(reference), 0.1)
            << preset << "\n"
            << log();
    }
}

}  // namespace
