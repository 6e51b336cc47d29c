// calorvane-render's output end to end: the file type from the extension, sample formats and
// dither, standard output, and the loudness summary against signals with known answers.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/tools/render_fixture.h"

namespace {

using namespace render_fixture;

// The number after "key": inside the object "object" of the renderer's JSON; NaN for null.
double jsonNumber(const std::string& json, const std::string& object, const std::string& key) {
    const auto start = json.find("\"" + object + "\": {");
    const auto at = json.find("\"" + key + "\": ", start == std::string::npos ? 0 : start);
    if (start == std::string::npos || at == std::string::npos) return -12345;
    const std::string value = json.substr(at + key.size() + 4);
    return value.rfind("null", 0) == 0 ? std::nan("") : std::strtod(value.c_str(), nullptr);
}

Audio sine(int rate, double seconds, double frequency, double amplitude, double phase) {
    Audio audio{1, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}};
    for (int n = 0; n < static_cast<int>(seconds * rate); ++n)
        audio.interleaved.push_back(amplitude *
                                    std::sin(2 * std::numbers::pi * frequency * n / rate + phase));
    return audio;
}

TEST_F(RenderTest, TheExtensionPicksTheFileType) {
    writeFile(path("float.wav"), music(2, 48000, 9000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    writeFile(path("sixteen.wav"), music(1, 44100, 9000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    struct Case {
        const char* input;
        const char* output;
        const char* options;
        int format;
    };
    const Case cases[] = {
        {"float.wav", "a.flac", "",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_24},  // FLAC holds no float: 24 bits
        {"sixteen.wav", "b.flac", "", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"float.wav", "c.flac", "--bits 16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"float.wav", "d.aiff", "--bits 24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"sixteen.wav", "e.AIF", "--bits 32", SF_FORMAT_AIFF | SF_FORMAT_PCM_32},
        {"float.wav", "f.ogg", "", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"float.wav", "g.wav", "", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"sixteen.wav", "h.wav", "--bits float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"sixteen.wav", "i.caf", "--bits 24", SF_FORMAT_CAF | SF_FORMAT_PCM_24},
        {"float.wav", "j.w64", "--bits 16", SF_FORMAT_W64 | SF_FORMAT_PCM_16},
        {"float.wav", "k.rf64", "", SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {"float.wav", "l.opus", "", SF_FORMAT_OGG | SF_FORMAT_OPUS},  // Opus runs at 48 kHz
    };
    for (const Case& c : cases) {
        ASSERT_EQ(render(quoted(path(c.input)) + " " + quoted(path(c.output)) + " " + c.options), 0)
            << c.output << "\n"
            << log();
        const Audio in = readFile(path(c.input));
        const Audio out = readFile(path(c.output));
        EXPECT_EQ(out.format, c.format) << c.output;
        EXPECT_EQ(out.frames(), in.frames()) << c.output;
        EXPECT_EQ(out.rate, in.rate) << c.output;
        EXPECT_EQ(out.channels, in.channels) << c.output;
    }
}

TEST_F(RenderTest, TypesThatCannotBeWrittenAreRefusedBeforeAnyWork) {
    writeFile(path("in.wav"), music(2, 44100, 4000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    struct Case {
        const char* output;
        const char* options;
    };
    const Case cases[] = {
        {"out.flac.txt", ""},
        {"out", ""},
        {"out.raw", ""},
        {"out.xyz", ""},
        {"out.opus", ""},  // 44.1 kHz: Opus has no such rate
        {"out.ogg", "--bits 16"},
        {"out.mp3", "--bits 24"},
        {"out.flac", "--bits float"},
        {"out.flac", "--bits 32"},
        {"out.wav", "--bits 20"},
    };
    for (const Case& c : cases) {
        // A missing plug-in would fail with 1 later: the refusal comes first.
        EXPECT_EQ(render(quoted(path("in.wav")) + " " + quoted(path(c.output)) + " " + c.options,
                         "/nonexistent.so"),
                  2)
            << c.output << " " << c.options << "\n"
            << log();
        EXPECT_FALSE(fs::exists(path(c.output))) << c.output;
        EXPECT_NE(log().find("calorvane-render: "), std::string::npos)
            << c.output << ": a message explains it";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
        << "in.wav and the log only";
}

TEST_F(RenderTest, StandardOutputCarriesTheSameWavAsAFile) {
    writeFile(path("in.wav"), music(2, 44100, 30000, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    for (const char* options : {"", "--bits 16", "--bits float --preset \"Mix Finalize 1\""}) {
        ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("file.wav")) + " --overwrite " + options),
                  0)
            << log();
        ASSERT_EQ(render(quoted(path("in.wav")) + " - " + options, CALORVANE_PLUGIN_PATH, "",
                         path("piped.wav")),
                  0)
            << log();
        const std::string piped = textOf(path("piped.wav"));
        EXPECT_EQ(piped, textOf(path("file.wav"))) << options << ": bit for bit, header included";
        EXPECT_EQ(piped.substr(0, 4), "RIFF");
        // A PEAK chunk would carry the time of writing, and two renders a second apart would differ.
        EXPECT_EQ(piped.find("PEAK"), std::string::npos) << options;
        EXPECT_NE(log().find("LUFS"), std::string::npos) << "the summary goes to standard error\n"
                                                         << log();
        EXPECT_FALSE(fs::exists(path("-")));
    }
    // Standard input to standard output, as in a pipeline.
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("file.wav")) + " -y"), 0) << log();
    ASSERT_EQ(render("- -", CALORVANE_PLUGIN_PATH, "cat " + quoted(path("in.wav")) + " |",
                     path("piped.wav")),
              0)
        << log();
    EXPECT_EQ(textOf(path("piped.wav")), textOf(path("file.wav")));
    // JSON too goes to standard error, so the pipe holds audio only.
    ASSERT_EQ(
        render(quoted(path("in.wav")) + " - --json", CALORVANE_PLUGIN_PATH, "", path("piped.wav")),
        0)
        << log();
    EXPECT_EQ(textOf(path("piped.wav")).substr(0, 4), "RIFF");
    EXPECT_EQ(log().front(), '{') << log();
}

// 16 bits get TPDF dither: the error of each sample is round(a + b) with a, b uniform over one
// step, which is -1, 0 or +1 step with chances 1/8, 3/4, 1/8 (a variance of 1/4 step squared).
TEST_F(RenderTest, SixteenBitsAreDitheredUnlessAskedNotTo) {
    Audio input = music(2, 44100, 40000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeFile(path("in.wav"), input);
    input = readFile(path("in.wav"));  // on the 16-bit grid
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("plain.wav")) +
                     " --set Process=off --no-dither"),
              0)
        << log();
    EXPECT_EQ(readFile(path("plain.wav")).interleaved, input.interleaved)
        << "rounding alone gives the input back";

    ASSERT_EQ(
        render(quoted(path("in.wav")) + " " + quoted(path("dithered.wav")) + " --set Process=off"),
        0)
        << log();
    const Audio dithered = readFile(path("dithered.wav"));
    ASSERT_EQ(dithered.interleaved.size(), input.interleaved.size());
    double sum = 0, sumOfSquares = 0, largest = 0;
    for (std::size_t i = 0; i < input.interleaved.size(); ++i) {
        const double steps = (dithered.interleaved[i] - input.interleaved[i]) * 32768;
        ASSERT_NEAR(steps, std::round(steps), 1e-6) << i;
        sum += steps;
        sumOfSquares += steps * steps;
        largest = std::max(largest, std::fabs(steps));
    }
    const auto count = static_cast<double>(input.interleaved.size());
    EXPECT_NEAR(sum / count, 0.0, 0.01);
    EXPECT_NEAR(sumOfSquares / count, 0.25, 0.02);
    EXPECT_EQ(largest, 1.0);

    ASSERT_EQ(
        render(quoted(path("in.wav")) + " " + quoted(path("again.wav")) + " --set Process=off"), 0)
        << log();
    EXPECT_EQ(textOf(path("again.wav")), textOf(path("dithered.wav")))
        << "the same render gives the same file";
}

TEST_F(RenderTest, LoudnessAndTruePeakOfKnownSignals) {
    struct Case {
        const char* what;
        Audio signal;
        double lufs, samplePeakDb, truePeakDb;
    };
    const Case cases[] = {
        // The reference of the loudness standard: a full-scale 997 Hz sine in one channel.
        {"997 Hz", sine(48000, 5, 997, 1.0, 0), -3.01, 0.0, 0.0},
        // Samples at +-45 degrees of a quarter-rate sine miss its crests by 3 dB.
        {"fs/4 at 45 degrees", sine(48000, 5, 12000, 0.5, std::numbers::pi / 4), std::nan(""),
         -9.03, -6.02},
        {"fs/4 at 45 degrees, 44.1 kHz", sine(44100, 5, 11025, 0.5, std::numbers::pi / 4),
         std::nan(""), -9.03, -6.02},
    };
    for (const Case& c : cases) {
        writeFile(path("in.wav"), c.signal);
        ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("out.wav")) +
                         " --json --set Process=off --overwrite"),
                  0)
            << log();
        const std::string json = log();
        if (!std::isnan(c.lufs)) {
            EXPECT_NEAR(jsonNumber(json, "input_levels", "integrated_lufs"), c.lufs, 0.02)
                << c.what;
        }
        EXPECT_NEAR(jsonNumber(json, "input_levels", "sample_peak_dbfs"), c.samplePeakDb, 0.02)
            << c.what;
        EXPECT_NEAR(jsonNumber(json, "input_levels", "true_peak_dbtp"), c.truePeakDb, 0.2)
            << c.what;
        // Process off passes the signal: the output reads the same.
        EXPECT_NEAR(jsonNumber(json, "output_levels", "true_peak_dbtp"), c.truePeakDb, 0.2)
            << c.what;
        EXPECT_NEAR(jsonNumber(json, "output_levels", "sample_peak_dbfs"), c.samplePeakDb, 0.02)
            << c.what;
    }

    // Ten seconds at -20 dBFS then ten at -30: the loudness range spans the 10 dB step.
    Audio steps = sine(48000, 20, 1000, 0.1, 0);
    for (std::size_t n = 480000; n < steps.interleaved.size(); ++n)
        steps.interleaved[n] *= std::pow(10, -0.5);
    writeFile(path("in.wav"), steps);
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("out.wav")) +
                     " --json --set Process=off -y"),
              0)
        << log();
    EXPECT_NEAR(jsonNumber(log(), "input_levels", "loudness_range_lu"), 10, 0.5) << log();

    // Silence has no loudness: null in JSON, -inf in the text summary, never a made-up number.
    writeFile(path("in.wav"), sine(48000, 1, 1000, 0.0, 0));
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("out.wav")) + " --json -y"), 0)
        << log();
    EXPECT_NE(log().find("\"integrated_lufs\": null"), std::string::npos) << log();
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("out.wav")) + " -y"), 0) << log();
    EXPECT_NE(log().find("-inf LUFS"), std::string::npos) << log();
}

TEST_F(RenderTest, TinyFilesReportTheirLength) {
    writeFile(path("in.wav"), music(1, 44100, 44, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("out.wav"))), 0) << log();
    EXPECT_NE(log().find("0.001 s, 44 frames"), std::string::npos) << log();
    EXPECT_EQ(log().find(" 0x realtime"), std::string::npos) << log();
}

}  // namespace
