// What the renderer's end-to-end tests share: audio files written and read back through
// libsndfile, a test signal, and a fixture that runs the built tool in a fresh folder.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_settings.h"

namespace render_fixture {

namespace fs = std::filesystem;

// A whole audio file held in memory: samples interleaved by channel, with `frames()` being the
// sample count divided by the channel count. The defaults are stereo 44.1 kHz float WAV.
struct Audio {
    int channels = 2;
    int rate = 44100;
    int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::vector<double> interleaved;
    std::size_t frames() const { return interleaved.size() / static_cast<std::size_t>(channels); }
};

// `format` picks both the container and the sample type. A failed open makes the ASSERT leave this
// helper only, and the calling test carries on.
inline void writeFile(const std::string& path, const Audio& audio) {
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.rate;
    info.format = audio.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_double(file, audio.interleaved.data(), static_cast<sf_count_t>(audio.frames()));
    sf_close(file);
}

// A file that cannot be opened gives a default `Audio` with no samples, so `frames()` is 0.
// `format` comes back as container and sample type ORed together, matching what `writeFile` takes.
inline Audio readFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Audio audio;
    if (file == nullptr) return audio;
    audio.channels = info.channels;
    audio.rate = info.samplerate;
    audio.format = info.format;
    audio.interleaved.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_double(file, audio.interleaved.data(), info.frames);
    sf_close(file);
    return audio;
}

// Each channel is a sine advancing 0.03 + 0.01 × channel radians per frame, at amplitude 0.4. It
// is shaped by a decay that restarts every 4000 frames: 1500 frames into each stretch the envelope
// is e⁻¹, about 0.37.
inline Audio music(int channels, int rate, std::size_t frames, int format) {
    Audio audio{channels, rate, format,
                std::vector<double>(frames * static_cast<std::size_t>(channels))};
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            audio
                .interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                0.4 * std::sin(static_cast<double>(i) * (0.03 + 0.01 * c)) *
                std::exp(-static_cast<double>(i % 4000) / 1500.0);
    return audio;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh `render` folder under the temporary settings path, which is ready
        // because `settings` is a member built before `SetUp` runs.
        folder = settings.path() / "render";
        fs::create_directories(folder);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Runs the tool; returns its exit code. `environment` goes before the command ("NAME=value").
    // Standard output and error both go to log(), unless `standardOutput` names a file of their
    // own.
    int render(const std::string& arguments, const std::string& plugin = CALORVANE_PLUGIN_PATH,
               const std::string& environment = "", const std::string& standardOutput = "") {
        // `>` replaces the log on every call. With `standardOutput` set, standard output goes to
        // that file and only standard error reaches the log.
        const std::string out = standardOutput.empty()
                                    ? " >\"" + path("log") + "\" 2>&1"
                                    : " >\"" + standardOutput + "\" 2>\"" + path("log") + "\"";
        // `--plugin` is always passed before the arguments, and the arguments are pasted in raw,
        // so paths need `quoted()`.
        const std::string command = environment + " \"" + CALORVANE_RENDER + "\" --plugin \"" +
                                    plugin + "\" " + arguments + out;
        const int status = std::system(command.c_str());
        // Gives -1 when the tool did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() const { return textOf(folder / "log"); }
    static std::string textOf(const fs::path& file) {
        // Read in binary so that file contents compare byte for byte. A missing file gives an
        // empty string.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string quoted(const std::string& text) { return "\"" + text + "\""; }

    TempSettings settings;
    fs::path folder;
};

}  // namespace render_fixture
