// The real effect through the real wrapper.so: the controls probing builds, bypass at the
// effect's own latency, and tessarine-host against calorvane-render on the same files.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "adapter/framework/control_value.h"
#include "tests/adapter/adapter_fixture.h"

namespace {

// Holds samples interleaved frame by frame; the frame count is the vector size divided by
// channels.
struct Audio {
    int channels = 1;
    std::vector<float> interleaved;
};

// Writes a 44100 Hz 32-bit float WAV. The frame count is size divided by channels, so a trailing
// partial frame would be dropped. ASSERT_NE returns from this void function on failure, so the
// test goes on without the file and fails later.
void writeWav(const std::string& path, const Audio& audio) {
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, audio.interleaved.data(),
                    static_cast<sf_count_t>(audio.interleaved.size() /
                                            static_cast<std::size_t>(audio.channels)));
    sf_close(file);
}

// Reads any WAV back as float. A file that cannot be opened gives one channel and no samples, so
// the size comparisons after it fail instead of crashing.
Audio readWav(const std::string& path) {
    SF_INFO info{};
    Audio audio;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return audio;
    audio.channels = info.channels;
    audio.interleaved.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, audio.interleaved.data(), info.frames);
    sf_close(file);
    return audio;
}

// Loud enough to be compressed and saturated, with quiet stretches so the release moves.
Audio music(int channels, std::size_t frames) {
    // The fixed seed makes every call with the same channels and frames give identical samples, so
    // files written in different tests hold the same signal.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    Audio audio{channels, std::vector<float>(frames * static_cast<std::size_t>(channels))};
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // The level alternates every 3000 frames: frames 0 to 2999 at 0.9, 3000 to 5999 at
            // 0.15, and so on.
            const double level = (i / 3000) % 2 == 0 ? 0.9 : 0.15;
            // Each channel's sine has its own rate: channel 0 advances 0.02 radians per frame and
            // channel 1 advances 0.033. Left and right therefore differ, and a wrong channel
            // pairing changes the output.
            audio
                .interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(level * std::sin(static_cast<double>(i) * (0.02 + 0.013 * c))) +
                noise(random);
        }
    return audio;
}

struct CommandResult {
    int status;
    std::string output;
};

// Runs a shell command with stderr merged into stdout, so messages from either stream can be
// searched. The status is -1 when the pipe cannot be opened or the process did not exit normally;
// otherwise it is the exit code.
CommandResult run(const std::string& command) {
    CommandResult result{-1, {}};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Creates a unique directory under /tmp per instance and deletes it with everything in it when the
// instance goes out of scope.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/adapter-test-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    // Single quotes keep the path as one shell word.
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Both tool paths are single-quoted for the shell. The renderer is always given the plug-in path,
// so every command built from kRender loads that plug-in.
const std::string kHost = std::string("'") + TESSARINE_HOST + "'";
const std::string kRender =
    std::string("'") + CALORVANE_RENDER + "' --plugin '" + CALORVANE_PLUGIN_PATH + "'";

}  // namespace

// The process has 43 controls. Control 1 is the master bypass (the bypass test switches it), and
// effect parameter i sits at control i + 2, which is why the table has 42 rows. Names are compared
// only up to their first newline.
TEST(RealEffect, ProbingGivesEveryParameterItsKindAndName) {
    auto library = openHost(ADAPTER_REAL_WRAPPER);
    ASSERT_NE(library, nullptr);
    auto process = library->createProcess(library->typeIndex(code("KCVm")), 44100);
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(process->controlCount(), 43);
    // The first lines are the keys the control-surface page tables use.
    const std::pair<const char*, const char*> expected[42] = {
        {"0:  Process ", "on/off"},    {"1:  Mode", "on/off"},
        {"2:  Mono Stereo", "on/off"}, {"3:  Link", "on/off"},
        {"4:  Drive ", "linear"},      {"5:  Knee ", "linear"},
        {"6:  Speed ", "linear"},      {"7:  Release ", "stepped"},
        {"8:  HighAdjust ", "linear"}, {"9:  LowAdjust ", "linear"},
        {"10:  HighFreq ", "stepped"}, {"11:  LowFreq ", "stepped"},
        {"12:  Mix ", "linear"},       {"13:  Ceiling ", "linear"},
        {"14:  Output ", "linear"},    {"15:  LowSat", "linear"},
        {"16:  MidSat ", "linear"},    {"17:  HighSat ", "linear"},
        {"18:  LowRel ", "stepped"},   {"19:  MidRel ", "stepped"},
        {"20:  HighRel ", "stepped"},  {"21:  Meters ", "stepped"},
        {"22:  MeterType ", "on/off"}, {"23: -", "on/off"},
        {"24:  FineTune ", "stepped"}, {"25:  MeterScale ", "stepped"},
        {"26:  FAT ", "on/off"},       {"27:  Long ", "on/off"},
        {"28:  Auto ", "on/off"},      {"29:  Brickwall ", "on/off"},
        {"30:  L R ", "stepped"},      {"31: -", "on/off"},
        {"32: -", "on/off"},           {"33: -", "on/off"},
        {"34: -", "on/off"},           {"35: -", "on/off"},
        {"36: -", "on/off"},           {"37: -", "on/off"},
        {"38: -", "on/off"},           {"39: -", "on/off"},
        {"40: -", "on/off"},           {"41: -", "on/off"},
    };
    for (int index = 0; index < 42; ++index) {
        const TessControlInfo info = process->controlInfo(index + 2);
        const std::string name = info.name;
        EXPECT_EQ(name.substr(0, name.find('\n')), expected[index].first) << index;
        EXPECT_STREQ(info.kindName, expected[index].second) << index;
    }
    // Display texts pass through the number formatter with the effect's label.
    EXPECT_EQ(process->controlText(6, INT32_MIN, 64), "-24.00  dB ");
    EXPECT_EQ(process->controlText(6, ContinuousToControlValue(0.5, 0, 1), 64), "0.00  dB ");
    EXPECT_EQ(process->controlText(12, INT32_MAX, 64), "16.00 k Hz ");
    EXPECT_EQ(process->controlText(3, INT32_MAX, 64), " MultiBand ");
    EXPECT_EQ(process->controlText(4, INT32_MAX, 64), " Stereo ");
}

// Two instances of the same type from one library with a maximum quantum of 32. The reference
// instance is never bypassed; the switched instance toggles bypass at buffer starts. The reported
// latency must be 639 frames.
TEST(RealEffect, BypassAtLatency639AndQuantum32NeverShiftsTheAudio) {
    auto library = openHost(ADAPTER_REAL_WRAPPER);
    ASSERT_NE(library, nullptr);
    library->setMaximumQuantum(32);
    auto reference = library->createProcess(library->typeIndex(code("KCVm")), 44100);
    auto switched = library->createProcess(library->typeIndex(code("KCVm")), 44100);
    ASSERT_NE(switched, nullptr);
    std::int32_t latency = 0;
    switched->latency(&latency);
    ASSERT_EQ(latency, 639);

    // One second in 500-frame buffers: 88 full buffers and a last one of 100 frames.
    const std::size_t total = 44100, buffer = 500;
    const Audio input = music(2, total);
    std::vector<float> left(total), right(total);
    for (std::size_t k = 0; k < total; ++k) {
        left[k] = input.interleaved[2 * k];
        right[k] = input.interleaved[2 * k + 1];
    }
    std::vector<float> refL(total), refR(total), outL(total), outR(total);
    // Bypass covers frames 10000 to 19999 and everything from 30000 on. Both boundaries are
    // multiples of 500, so a state set at a buffer start holds for exactly the frames checked per
    // frame below.
    auto bypassedAt = [](std::size_t frame) {
        return (frame >= 10000 && frame < 20000) || frame >= 30000;
    };
    for (std::size_t start = 0; start < total; start += buffer) {
        // The state is sent before every buffer, even when it is unchanged, so repeated identical
        // settings must not disturb the audio.
        switched->setControl(1, StateToControlValue(bypassedAt(start) ? 1 : 0));
        const float* inputs[2] = {left.data() + start, right.data() + start};
        float* refOut[2] = {refL.data() + start, refR.data() + start};
        float* out[2] = {outL.data() + start, outR.data() + start};
        // The last buffer is shorter: 44,100 is no multiple of 500.
        const auto frames = static_cast<std::int32_t>(std::min(buffer, total - start));
        reference->render(inputs, 2, refOut, 2, frames);
        switched->render(inputs, 2, out, 2, frames);
    }
    // While bypassed: the input 639 frames late. Otherwise: exactly what an instance that was
    // never bypassed gives, since the effect kept running.
    for (std::size_t k = 0; k < total; ++k) {
        if (bypassedAt(k)) {
            // Exact float equality: bypassed output must be the input samples themselves, delayed
            // by the latency. No bypass window starts before frame 639, so the zero branch only
            // guards the index.
            ASSERT_EQ(outL[k], k < 639 ? 0.0f : left[k - 639]) << k;
            ASSERT_EQ(outR[k], k < 639 ? 0.0f : right[k - 639]) << k;
        } else {
            ASSERT_EQ(outL[k], refL[k]) << k;
            ASSERT_EQ(outR[k], refR[k]) << k;
        }
    }
    // And the effect does change the signal, so the comparison above means something.
    double difference = 0;
    // Sums the absolute difference between the processed left channel and the delayed input over
    // frames 639 to 44099. A total above 1.0 shows processing is not an identity.
    for (std::size_t k = 639; k < total; ++k) difference += std::fabs(refL[k] - left[k - 639]);
    EXPECT_GT(difference, 1.0);
}

// Renders the same files with tessarine-host and with the reference renderer and requires
// bit-identical output for every type, quantum and buffer size in the table.
TEST(RealEffect, EveryTypeRendersWhatCalorvaneRenderRenders) {
    TempFolder folder;
    writeWav(folder / "mono.wav", music(1, 30000));
    writeWav(folder / "stereo.wav", music(2, 30000));
    writeWav(folder / "short.wav", music(1, 400));  // shorter than the latency, 639
    // Both tools get the same parameter settings by name, so the two renders start from the same
    // parameter values.
    const std::string settings = " --set Drive=6 --set Ceiling=-1 --set Mix=80";
    struct Case {
        const char* file;
        const char* type;
        const char* quantum;
        const char* buffer;
    };
    // A stereo file through a mono type runs as two independent instances, which the
    // stereo-linked renderer does not: those are compared on the mono file only.
    const Case cases[] = {
        {"mono.wav", "kelm-stereo", "32", "512"},   {"mono.wav", "kelm-mono", "32", "300"},
        {"mono.wav", "offlane", "32", "512"},       {"mono.wav", "offlane", "32", "100"},
        {"stereo.wav", "kelm-stereo", "32", "512"}, {"stereo.wav", "kelm-stereo", "512", "1000"},
        {"short.wav", "offlane", "32", "512"},      {"short.wav", "kelm-mono", "32", "512"},
    };
    for (const std::string file : {"mono.wav", "stereo.wav", "short.wav"}) {
        const CommandResult reference =
            run(kRender + " '" + folder / file + "' '" + folder / ("ref-" + file) +
                "' --format float --quiet" + settings);
        ASSERT_EQ(reference.status, 0) << reference.output;
    }
    // Every case writes the same out.wav, so each comparison reads only the current case's render.
    for (const Case& c : cases) {
        const std::string out = folder / "out.wav";
        const CommandResult rendered =
            run(kHost + " render --type " + c.type + " '" + folder / c.file + "' '" + out +
                "' --quantum " + c.quantum + " --buffer " + c.buffer + " --format float --quiet -y" +
                settings);
        ASSERT_EQ(rendered.status, 0) << rendered.output;
        const Audio expected = readWav(folder / ("ref-" + std::string(c.file)));
        const Audio got = readWav(out);
        ASSERT_EQ(got.channels, expected.channels);
        ASSERT_EQ(got.interleaved.size(), expected.interleaved.size()) << c.type;
        std::size_t differing = 0;
        // Counts samples that are not exactly equal; any difference at all fails the case.
        for (std::size_t i = 0; i < got.interleaved.size(); ++i)
            differing += got.interleaved[i] != expected.interleaved[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << c.file << " " << c.type << " quantum " << c.quantum
                                 << " buffer " << c.buffer;
    }
}

TEST(TessarineHost, AnswersVersionAsEveryToolDoes) {
    const CommandResult version = run(kHost + " --version");
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 matches only at the start, so the output must begin with the tool name
    // and a space.
    EXPECT_EQ(version.output.rfind("tessarine-host ", 0), 0u) << version.output;
    const CommandResult help = run(kHost + " -h");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--overwrite"), std::string::npos) << help.output;
}

TEST(TessarineHost, ListsTheRealEffectInAFreshProcess) {
    const CommandResult listed = run(kHost + " list");
    ASSERT_EQ(listed.status, 0) << listed.output;
    // Each expected line is searched as a substring anywhere in the listing, so order and
    // surrounding text do not matter.
    for (const char* line :
         {"Product:   KYT Calorvane2 (version 1)", "Version:   230.0.0.0",
          "KCVm  KCv2  KELM       6         2 -> 2", "KCVs  KCv2  KELM       6         1 -> 1",
          "KCVa  KCv2  Offlane    6         1 -> 1", "Latency at 44100 Hz: 639 frames",
          "4:  Drive | Driv| Dr", "(master bypass)"})
        EXPECT_NE(listed.output.find(line), std::string::npos) << line << "\n" << listed.output;
}

TEST(TessarineHost, BadCommandLinesAreUsageErrors) {
    TempFolder folder;
    writeWav(folder / "in.wav", music(1, 100));
    // Quoted input and output paths, appended after the options of each render case.
    const std::string in = " '" + folder / "in.wav" + "' '" + folder / "out.wav" + "'";
    const std::pair<std::string, const char*> cases[] = {
        {"", "no command given"},
        {" play", "unknown command"},
        {" render" + in, "needs --type"},
        {" render --type vst" + in, "unknown type"},
        {" render --type offlane --bypass-at 1" + in, "real-time types only"},
        {" render --type kelm-stereo --quantum 0" + in, "--quantum takes"},
        {" render --type kelm-stereo --quantum 70000" + in, "--quantum takes"},
        {" render --type kelm-stereo --buffer -4" + in, "--buffer takes"},
        {" render --type kelm-stereo --bypass-at soon" + in, "--bypass-at takes"},
        {" render --type kelm-stereo --set Nothing=1" + in, "Nothing"},
        {" render --type kelm-stereo '" + folder / "missing.wav" + "' '" + folder / "out.wav" + "'",
         "missing.wav"},
        {" render --type kelm-stereo '" + folder / "in.wav" + "' '" + folder / "in.wav" + "'",
         "one of the inputs"},
        {" list --wrapper /nonexistent/wrapper.so", "no plug-in library"},
    };
    // Every case must exit with status 2, print its specific message anywhere in the output, and
    // begin its output with the tool's prefix.
    for (const auto& [arguments, message] : cases) {
        const CommandResult result = run(kHost + arguments);
        EXPECT_EQ(result.status, 2) << arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(message), std::string::npos) << arguments << "\n"
                                                                  << result.output;
        EXPECT_EQ(result.output.find("tessarine-host: "), 0u) << result.output;
    }
    // No case may leave an output file. That includes the missing-input case and the case whose
    // output path equals its input.
    EXPECT_EQ(::access((folder / "out.wav").c_str(), F_OK), -1);  // nothing written
}

TEST(TessarineHost, WithoutTheEffectEachInstanceSaysSoAndPassesAudioThrough) {
    TempFolder folder;
    // The wrapper is copied alone into a fresh folder and run with empty display variables. The
    // output then reports the plug-in core failing to load.
    const CommandResult copied =
        run("cp '" ADAPTER_REAL_WRAPPER "' '" + folder / "wrapper.so" + "'");
    ASSERT_EQ(copied.status, 0);
    Audio input = music(2, 5000);
    writeWav(folder / "in.wav", input);
    const CommandResult rendered =
        run("DISPLAY= WAYLAND_DISPLAY= " + kHost + " render --type kelm-mono --quiet --wrapper '" +
            folder / "wrapper.so" + "' '" + folder / "in.wav" + "' '" + folder / "out.wav" + "'");
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    std::size_t shown = 0;
    // Counts every occurrence of the load-failure message in the combined output.
    for (std::size_t at = rendered.output.find("Plug-in core lib failed to load.");
         at != std::string::npos;
         at = rendered.output.find("Plug-in core lib failed to load.", at + 1))
        ++shown;
    EXPECT_EQ(shown, 2u);  // one per instance: a stereo file runs two mono instances
    const Audio output = readWav(folder / "out.wav");
    // With no effect loaded, each instance must pass its audio through unchanged, sample for
    // sample.
    EXPECT_EQ(output.interleaved, input.interleaved);
}
