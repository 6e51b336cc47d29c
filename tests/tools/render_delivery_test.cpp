// --target-lufs and --max-true-peak: a gain after the effect that brings the output to a
// loudness, held back by a true-peak ceiling, end to end through the built renderer.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <random>
#include <regex>
#include <string>

#include "tests/tools/render_fixture.h"

namespace {

using namespace render_fixture;

// The number after "key": inside the object named `object` ("" for the top level).
double jsonNumber(const std::string& json, const std::string& object, const std::string& key) {
    // Finds the object's quoted name, then takes the first `"key": number` at or after it,
    // searching to the end of the text. The number pattern allows only digits, dots and a leading
    // minus. When the object or key is not found the result is NaN, which fails every comparison
    // it meets.
    const auto start = object.empty() ? 0 : json.find("\"" + object + "\"");
    std::smatch match;
    const std::string rest = json.substr(start == std::string::npos ? json.size() : start);
    if (!std::regex_search(rest, match, std::regex("\"" + key + "\": (-?[0-9.]+)")))
        return std::nan("");
    return std::stod(match[1]);
}

// Stereo 48 kHz float Gaussian noise, with `level` as its standard deviation. The fixed seed of 11
// gives the same samples on every run, and the clamp keeps each sample inside ±0.99.
Audio noise(double level, std::size_t frames) {
    Audio audio{2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, std::vector<double>(2 * frames)};
    std::mt19937 random(11);
    std::normal_distribution<double> gauss(0, level);
    for (double& sample : audio.interleaved) sample = std::clamp(gauss(random), -0.99, 0.99);
    return audio;
}

// A first render with no target measures the effect's own output loudness. Each target must then
// be reached by a gain of target minus that loudness.
TEST_F(RenderTest, NoiseIsBroughtToTheTargetLoudness) {
    writeFile(path("noise.wav"), noise(0.02, 48000 * 8));
    ASSERT_EQ(render(quoted(path("noise.wav")) + " " + quoted(path("plain.wav")) + " --json"), 0)
        << log();
    const double effectLufs = jsonNumber(log(), "output_levels", "integrated_lufs");
    for (const double target : {-14.0, -23.0}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(render(quoted(path("noise.wav")) + " " + quoted(path("target.wav")) +
                         " -y --json --target-lufs " + std::to_string(target)),
                  0)
            << log();
        const std::string json = log();
        EXPECT_NEAR(jsonNumber(json, "output_levels", "integrated_lufs"), target, 0.1) << json;
        // For example, a plain render at -30 LUFS with a -14 target needs a gain of 16 dB.
        EXPECT_NEAR(jsonNumber(json, "delivery", "gain_db"), target - effectLufs, 0.01) << json;
        EXPECT_EQ(jsonNumber(json, "delivery", "missed_by_lu"), 0.0);
        // The file is the plain render scaled by that gain, sample for sample.
        const Audio plain = readFile(path("plain.wav"));
        const Audio scaled = readFile(path("target.wav"));
        ASSERT_EQ(scaled.interleaved.size(), plain.interleaved.size());
        // Converts decibels to a linear factor: 16 dB gives about 6.31.
        const double gain = std::pow(10, (target - effectLufs) / 20);
        // Checks every 997th sample, with a tolerance that scales with the gain.
        for (std::size_t i = 0; i < plain.interleaved.size(); i += 997)
            ASSERT_NEAR(scaled.interleaved[i], plain.interleaved[i] * gain, 2e-3 * gain + 1e-6)
                << i;
    }
}

TEST_F(RenderTest, ATruePeakCeilingHoldsAPeakySignalBackAndSaysByHowMuch) {
    // Quiet noise with a sharp click every half second: far too peaky to reach -14 LUFS under
    // a -1 dBTP ceiling.
    Audio peaky = noise(0.003, 48000 * 6);
    // A click every 24000 frames (half a second at 48 kHz), starting at frame 1000. Each click is
    // four samples alternating ±0.3 on the left channel only. `click + 4 < frames` keeps all four
    // inside the file.
    for (std::size_t click = 1000; click + 4 < peaky.frames(); click += 24000)
        for (std::size_t n = 0; n < 4; ++n)
            peaky.interleaved[2 * (click + n)] = n % 2 == 0 ? 0.3 : -0.3;
    writeFile(path("peaky.wav"), peaky);
    const std::string arguments = quoted(path("peaky.wav")) + " " + quoted(path("held.wav")) +
                                  " -y --set Process=off --target-lufs -14 --max-true-peak -1";
    ASSERT_EQ(render(arguments + " --json"), 0) << log();
    const std::string json = log();
    const double outputLufs = jsonNumber(json, "output_levels", "integrated_lufs");
    EXPECT_NEAR(jsonNumber(json, "output_levels", "true_peak_dbtp"), -1.0, 0.05) << json;
    EXPECT_LT(outputLufs, -20) << "held well below the target";
    // The shortfall is the target minus what was reached. For example, output at -22 LUFS is 8 LU
    // short of -14.
    EXPECT_NEAR(jsonNumber(json, "delivery", "missed_by_lu"), -14 - outputLufs, 0.1) << json;
    // The gain is exactly what brings the effect's true peak up to the -1 dBTP ceiling.
    EXPECT_NEAR(jsonNumber(json, "delivery", "gain_db"),
                -1.0 - jsonNumber(json, "effect_levels", "true_peak_dbtp"), 0.02)
        << json;

    // Without `--json`, the same shortfall must be explained in text.
    ASSERT_EQ(render(arguments), 0) << log();
    EXPECT_NE(
        log().find(
            "LU below the target of -14.0 LUFS: at the target its true peak would pass -1.0 dBTP"),
        std::string::npos)
        << log();

    // The ceiling alone only turns down what peaks above it.
    ASSERT_EQ(render(quoted(path("peaky.wav")) + " " + quoted(path("down.wav")) +
                     " --set Process=off --max-true-peak -20 --json"),
              0);
    // With no loudness target, the signal is turned down until its true peak sits at the -20 dBTP
    // ceiling.
    EXPECT_NEAR(jsonNumber(log(), "output_levels", "true_peak_dbtp"), -20, 0.05) << log();
    ASSERT_EQ(render(quoted(path("peaky.wav")) + " " + quoted(path("same.wav")) +
                     " --set Process=off --max-true-peak 0 --json"),
              0);
    // A 0 dBTP ceiling leaves this signal's gain at 0 dB.
    EXPECT_EQ(jsonNumber(log(), "delivery", "gain_db"), 0.0) << log();

    for (const char* bad :
         {"--target-lufs -80", "--target-lufs loud", "--max-true-peak 4", "--target-lufs"}) {
        EXPECT_EQ(render(quoted(path("peaky.wav")) + " " + quoted(path("bad.wav")) + " " + bad), 2)
            << bad;
        EXPECT_FALSE(fs::exists(path("bad.wav")));
    }
}

TEST_F(RenderTest, RateDeliversAtAnotherSampleRate) {
    struct Case {
        int from, to;
    };
    for (const Case& c : {Case{44100, 48000}, Case{48000, 44100}, Case{44100, 96000}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // Five seconds of a 1 kHz sine at -6 dBFS.
        Audio sine{1, c.from, SF_FORMAT_WAV | SF_FORMAT_FLOAT, std::vector<double>(static_cast<std::size_t>(5 * c.from))};
        for (std::size_t n = 0; n < sine.interleaved.size(); ++n)
            sine.interleaved[n] = 0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(n) / c.from);
        writeFile(path("sine.wav"), sine);
        ASSERT_EQ(render(quoted(path("sine.wav")) + " " + quoted(path("out.wav")) +
                         " -y --set Process=off --json --rate " + std::to_string(c.to)),
                  0)
            << log();
        const Audio out = readFile(path("out.wav"));
        EXPECT_EQ(out.rate, c.to);
        EXPECT_EQ(out.frames(), static_cast<std::size_t>(5 * c.to)) << "the same length in time";
        EXPECT_NEAR(jsonNumber(log(), "output_levels", "integrated_lufs"),
                    jsonNumber(log(), "input_levels", "integrated_lufs"), 0.02);
        // Still 1 kHz: 2000 zero crossings a second, counted away from the ends.
        std::size_t crossings = 0;
        // Counts from second 1 to second 4 at the new rate: three seconds of a 1 kHz tone give
        // 6000 crossings, with 2 allowed either way.
        for (std::size_t n = static_cast<std::size_t>(c.to) + 1; n < static_cast<std::size_t>(4 * c.to); ++n)
            crossings += (out.interleaved[n - 1] < 0) != (out.interleaved[n] < 0) ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(crossings), 6000, 2);
        double peak = 0;
        for (std::size_t n = static_cast<std::size_t>(c.to); n < static_cast<std::size_t>(4 * c.to); ++n)
            peak = std::max(peak, std::fabs(out.interleaved[n]));
        // The peak over the same window must stay 0.5 to within 0.01 dB.
        EXPECT_NEAR(20 * std::log10(peak), 20 * std::log10(0.5), 0.01);
    }
    // The loudness target is met at the new rate.
    ASSERT_EQ(render(quoted(path("sine.wav")) + " " + quoted(path("out.wav")) +
                     " -y --json --rate 48000 --target-lufs -16"),
              0);
    EXPECT_NEAR(jsonNumber(log(), "output_levels", "integrated_lufs"), -16, 0.1) << log();
    // A 4000 Hz output rate is refused, and no file is written.
    EXPECT_EQ(render(quoted(path("sine.wav")) + " " + quoted(path("x.wav")) + " --rate 4000"), 2);
    EXPECT_FALSE(fs::exists(path("x.wav")));
}

}  // namespace
