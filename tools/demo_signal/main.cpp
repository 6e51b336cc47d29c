// calorvane-demo-signal OUT.wav [--seconds S] [--rate HZ] [--overwrite]
// Writes a few seconds of our own synthesised music: drums, bass and a chord, in stereo,
// 24-bit WAV, peaking near -3 dBFS. Deterministic, so every demo run hears the same.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/common/tool_help.h"
#include "tools/render/audio_file.h"
#include "tools/render/output_format.h"

namespace {

constexpr const char* kHelp =
    "calorvane-demo-signal: writes a few seconds of our own synthesised music (drums, bass and a\n"
    "chord, stereo, 24-bit, peaking near -3 dBFS) to try the effect on. Always the same.\n"
    "\n"
    "usage: calorvane-demo-signal OUT.wav [--seconds S] [--rate HZ] [--overwrite]\n"
    "       calorvane-demo-signal --help | --version\n"
    "\n"
    "  --seconds S   length, more than 0 and at most 600 (default 6)\n"
    "  --rate HZ     sample rate, 22050..192000 (default 44100)\n"
    "  -y, --overwrite  replace OUT if it exists (never a read-only file)\n"
    "\n"
    "OUT's extension picks the file type, as for calorvane-render: wav, flac, aiff, ogg, ...\n"
    "\n"
    "Exit codes: 0 done; 1 the file could not be written; 2 the command line or OUT is not usable.\n"
    "\n"
    "Examples:\n"
    "  calorvane-demo-signal demo.wav\n"
    "  calorvane-demo-signal long.wav --seconds 60 --rate 96000\n";

// Every command-line or output problem goes through here, so it always exits with kExitUsage.
int usage(const std::string& problem) {
    std::fprintf(stderr, "calorvane-demo-signal: %s\nusage: calorvane-demo-signal OUT.wav [--seconds S] [--rate HZ] [--overwrite]\n",
                 problem.c_str());
    return kExitUsage;
}

// The whole text as a number, or NaN.
double numberOf(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The text is accepted only when the whole of it parses. An empty string, "12x" and "abc" all
    // give NaN.
    return end != text.c_str() && *end == 0 ? value : std::nan("");
}

constexpr double kTempoBpm = 120;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Roots of a four-chord loop (A minor, F, C, G), in Hz, and the chord tones above each.
constexpr double kRoots[] = {55.0, 43.65, 65.41, 49.0};
// Chord tones are root × 2 × ratio. In the first bar (55 Hz) that gives 220, about 261.6, about
// 329.6 and 440 Hz.
constexpr double kChordRatios[] = {2.0, 2.0 * 1.189, 2.0 * 1.498, 4.0};

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = answerHelpOrVersion(argc, argv, "calorvane-demo-signal", kHelp)) return *answered;
    std::string path;
    double seconds = 6;
    int rate = 44100;
    bool overwrite = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Checks that a value follows before `argv[++i]` is read, so a trailing "--seconds" gets a
        // message instead of reading past the end.
        if ((arg == "--seconds" || arg == "--rate") && i + 1 >= argc) return usage(arg + " needs a number");
        if (arg == "--seconds") {
            seconds = numberOf(argv[++i]);
            // Written as a negation because NaN fails every comparison, so text that is not a
            // number is rejected here too.
            if (!(seconds > 0 && seconds <= 600)) return usage("--seconds takes more than 0 and at most 600");
        } else if (arg == "--rate") {
            const double value = numberOf(argv[++i]);
            // Fractional rates such as "44100.5" are rejected by the floor test, and NaN by the
            // range test.
            if (!(value >= 22050 && value <= 192000) || value != std::floor(value))
                return usage("--rate takes a whole number of Hz from 22050 to 192000");
            rate = static_cast<int>(value);
        } else if (isOverwriteOption(arg)) {
            overwrite = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usage("unknown option " + arg);
        } else if (!path.empty()) {
            return usage("give one output file");
        } else {
            path = arg;
        }
    }
    if (path.empty()) return usage("give the output file");
    std::string error;
    OutputRules rules;
    rules.overwrite = overwrite;
    // No extension rules are set here. The extension is judged by `outputFormatFor`, and both
    // kinds of refusal exit with 2.
    const auto output = checkOutput(path, rules, &error);
    if (!output) return usage(error);
    const auto format = outputFormatFor(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, SampleWidth::AsInput, rate, 2, &error);
    if (!format) return usage(error);

    // The length is truncated to whole frames: 6 s at 44100 Hz is 264600.
    const auto frames = static_cast<std::size_t>(seconds * rate);
    const double beat = 60.0 / kTempoBpm;
    std::vector<double> left(frames), right(frames);
    // The fixed seed makes the noise, and so the whole file, identical on every run.
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> noise(-1, 1);
    double previousNoise = 0;

    // With 120 BPM, a beat is 0.5 s and an eighth is 0.25 s. `bar` steps through the four roots
    // every 2 s, so the loop repeats every 8 s.
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double inBeat = std::fmod(t, beat);
        const int beatIndex = static_cast<int>(t / beat);
        const double inEighth = std::fmod(t, beat / 2);
        const int bar = static_cast<int>(t / (4 * beat)) % 4;

        // Kick on every beat: a falling sine.
        const double kickPhase = kTwoPi * (45 * inBeat + 75 * 0.03 * (1 - std::exp(-inBeat / 0.03)));
        const double kick = 0.9 * std::sin(kickPhase) * std::exp(-inBeat / 0.18);
        // Snare on beats 2 and 4: noise and a body tone.
        const double white = noise(random);
        // Odd beat indices, counting from 0, are the second and fourth beats of each bar.
        const double snare = beatIndex % 2 == 1
                                 ? (0.45 * white + 0.3 * std::sin(kTwoPi * 185 * inBeat)) * std::exp(-inBeat / 0.09)
                                 : 0.0;
        // Hi-hat on eighths: the difference of successive noise samples is bright.
        const double bright = white - previousNoise;
        previousNoise = white;
        const double hat = 0.12 * bright * std::exp(-inEighth / 0.025);
        // Bass on eighths, a few harmonics of the bar's root.
        const double root = kRoots[bar];
        double bass = 0;
        // The first five harmonics, each at 1/h of the fundamental's level.
        for (int h = 1; h <= 5; ++h) bass += std::sin(kTwoPi * root * h * t) / h;
        bass *= 0.28 * std::exp(-inEighth / 0.2);
        // Chord: soft sines swelling over each bar, spread across the stereo field.
        const double inBar = std::fmod(t, 4 * beat);
        // The chord rises from 0 at each bar start toward 0.09 with a 0.3 s time constant.
        const double swell = 0.09 * (1 - std::exp(-inBar / 0.3));
        double chordLeft = 0, chordRight = 0;
        for (int k = 0; k < 4; ++k) {
            const double tone = swell * std::sin(kTwoPi * root * 2 * kChordRatios[k] * t);
            // Even-numbered tones lean left and odd ones lean right, 1.0 against 0.6.
            chordLeft += tone * (k % 2 == 0 ? 1.0 : 0.6);
            chordRight += tone * (k % 2 == 0 ? 0.6 : 1.0);
        }
        const double centre = kick + snare + bass;
        // One overall scale sets the level. The hat sits slightly right of centre, 0.8 on the left
        // against 1.2 on the right.
        left[n] = 0.34 * (centre + 0.8 * hat + chordLeft);
        right[n] = 0.34 * (centre + 1.2 * hat + chordRight);
    }

    // The writer takes the checked output and the chosen format, and dithers down to the file's
    // sample width.
    const auto writer = AudioWriter::create(*output, AudioFormat{2, rate, *format}, /*dither=*/true, &error);
    if (!writer) {
        std::fprintf(stderr, "calorvane-demo-signal: %s\n", error.c_str());
        return kExitFailure;
    }
    // Left and right are interleaved frame by frame as L, R, L, R.
    std::vector<double> interleaved(2 * frames);
    for (std::size_t n = 0; n < frames; ++n) {
        interleaved[2 * n] = left[n];
        interleaved[2 * n + 1] = right[n];
    }
    // `commit` runs only if `write` succeeded. Either failure leaves the target as it was and
    // exits with 1.
    if (!writer->write(interleaved.data(), frames, &error) || !writer->commit(&error)) {
        std::fprintf(stderr, "calorvane-demo-signal: %s\n", error.c_str());
        return kExitFailure;
    }
    return 0;
}
