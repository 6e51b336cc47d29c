// calorvane-render with several inputs (--output-dir) and --save-preset, end to end.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>

#include "effect/presets/preset_file_format.h"
#include "tests/tools/render_fixture.h"

namespace {

using namespace render_fixture;

// Four inputs: a good WAV, a file that is not audio, a path that does not exist, and an AIFF. Exit
// code 1 means some files failed while the rest were still rendered. The failures sit in the
// middle, so the check also shows that a failure does not stop the files after it.
TEST_F(RenderTest, BatchRendersEveryGoodFileAndSaysWhichFailed) {
    fs::create_directories(folder / "in");
    fs::create_directories(folder / "out");
    // 24-bit stereo at 44.1 kHz. The FLAC output must keep the 24-bit sample type.
    writeFile(path("in/first.wav"), music(2, 44100, 9000, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    std::ofstream(path("in/broken.wav")) << "not audio at all";
    writeFile(path("in/third.aiff"), music(1, 48000, 7000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    const std::string inputs = quoted(path("in/first.wav")) + " " + quoted(path("in/broken.wav")) +
                               " " + quoted(path("missing.wav")) + " " +
                               quoted(path("in/third.aiff"));

    EXPECT_EQ(
        render(inputs + " --output-dir " + quoted(path("out")) + " --output-type flac --preset 8"),
        1)
        << log();
    // `readFile` gives an empty `Audio` for a file it cannot open, so a missing output shows up as
    // zero frames.
    const Audio first = readFile(path("out/first.flac"));
    const Audio third = readFile(path("out/third.flac"));
    // The format is libsndfile's container and sample type ORed together. The container becomes
    // FLAC while each input's bit depth is kept.
    EXPECT_EQ(first.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(first.frames(), 9000u);
    EXPECT_EQ(third.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(third.frames(), 7000u);
    EXPECT_EQ(third.rate, 48000);
    EXPECT_FALSE(fs::exists(path("out/broken.flac")));
    EXPECT_FALSE(fs::exists(path("out/missing.flac")));
    const std::string summary = log();
    // The padded `ok` and `FAILED` strings are the status columns. Each piece is searched for on
    // its own, so their order is not checked here.
    for (const char* line :
         {"ok      ", "FAILED  ", "broken.wav: cannot read", "missing.wav: there is no such file",
          "total:  4 files, 2 rendered, 2 failed"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;

    // The same batch as one JSON object; a batch where all goes well exits 0.
    ASSERT_EQ(render(quoted(path("in/first.wav")) + " " + quoted(path("in/third.aiff")) +
                     " --output-dir " + quoted(path("out")) + " --json"),
              0)
        << log();
    // With `--json` the combined log must start with the object itself, with nothing printed
    // before it.
    EXPECT_EQ(log().front(), '{');
    EXPECT_NE(log().find("\"failed\": 0}"), std::string::npos) << log();
    // With no `--output-type`, each output keeps its input's container and sample type.
    EXPECT_EQ(readFile(path("out/third.aiff")).format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16)
        << "the input's type kept";
}

// Each case is refused before anything is rendered: exit code 2, a message prefixed with the
// tool's name, and an empty `out` folder.
TEST_F(RenderTest, BatchProblemsFoundUpFrontRenderNothing) {
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "b");
    fs::create_directories(folder / "out");
    writeFile(path("a/take.wav"), music(2, 44100, 3000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // `a/take.wav` and `b/take.wav` share a file name, and `b/take.flac` shares the stem, to set
    // up output-name clashes.
    writeFile(path("b/take.wav"), music(2, 44100, 3000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    writeFile(path("b/take.flac"), music(2, 44100, 3000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    struct Case {
        const char* what;
        std::string arguments;
    };
    // The cases are: two outputs with the same name; a clash that appears only once both become
    // `.wav`; an output that would replace its input; a missing folder; an unknown type; an
    // unknown preset; and several inputs given without `--output-dir`.
    const Case cases[] = {
        {"two inputs, one output name", quoted(path("a/take.wav")) + " " +
                                            quoted(path("b/take.wav")) + " --output-dir " +
                                            quoted(path("out"))},
        {"the same after --output-type", quoted(path("a/take.wav")) + " " +
                                             quoted(path("b/take.flac")) + " --output-dir " +
                                             quoted(path("out")) + " --output-type wav"},
        {"written over the input",
         quoted(path("a/take.wav")) + " --output-dir " + quoted(path("a"))},
        {"no such folder", quoted(path("a/take.wav")) + " --output-dir " + quoted(path("nowhere"))},
        {"a type that cannot be written", quoted(path("a/take.wav")) + " --output-dir " +
                                              quoted(path("out")) + " --output-type xyz"},
        {"an unknown preset",
         quoted(path("a/take.wav")) + " --output-dir " + quoted(path("out")) + " --preset Nope"},
        {"several inputs without a folder", quoted(path("a/take.wav")) + " " +
                                                quoted(path("b/take.wav")) + " " +
                                                quoted(path("out/x.wav"))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render(c.arguments), 2) << c.what << "\n" << log();
        // The same folder is checked after every case, so a file left by any earlier case would
        // also fail all the later ones.
        EXPECT_TRUE(fs::is_empty(folder / "out")) << c.what;
        EXPECT_NE(log().find("calorvane-render: "), std::string::npos) << c.what;
    }
}

// A preset saved with `--save-preset` must render byte for byte the same as the settings it was
// saved from.
TEST_F(RenderTest, SavedPresetRendersTheSame) {
    writeFile(path("in.wav"), music(2, 44100, 20000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // The leading space lets this string be appended straight after the file arguments.
    const std::string settings =
        " --preset \"Mix Finalize 1\" --fat --set FineTune=25 --set Drive=2.5dB --set Mix=80 --set "
        "Mode=single";
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("direct.wav")) + settings +
                     " --save-preset " + quoted(path("My Master.kyt"))),
              0)
        << log();
    // Here `--preset` takes the path of the saved `.kyt` file instead of a name or number.
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("again.wav")) + " --preset " +
                     quoted(path("My Master.kyt"))),
              0)
        << log();
    EXPECT_EQ(textOf(path("again.wav")), textOf(path("direct.wav")));
    // Two missing files would also compare equal (both read as empty), so this check proves that
    // output was actually written.
    EXPECT_NE(textOf(path("direct.wav")), std::string()) << "a render happened";

    // Without files only the preset is written; it is a preset file the plug-in reads.
    ASSERT_EQ(render("--save-preset " + quoted(path("only.kyt")) + settings), 0) << log();
    // The two presets have different file names. The first 29 bytes are skipped and everything
    // after them must match.
    EXPECT_EQ(textOf(path("only.kyt")).substr(29), textOf(path("My Master.kyt")).substr(29))
        << "the same values";
    std::string error;
    // Both calls return an empty optional and fill `error` on failure. The stored name is the file
    // name without its extension: `My Master.kyt` gives `My Master`.
    const auto bytes = preset_file::readFile(path("My Master.kyt"), &error);
    ASSERT_TRUE(bytes.has_value()) << error;
    const auto record = preset_file::parsePreset(*bytes, &error);
    ASSERT_TRUE(record.has_value()) << error;
    EXPECT_EQ(record->name, "My Master");

    // The refusals are: a `.txt` extension, a missing folder, `Drive=99`, an output type that
    // cannot be written, and a missing input.
    for (const std::string& bad : {"--save-preset " + quoted(path("preset.txt")),
                                   "--save-preset " + quoted(path("nowhere/p.kyt")),
                                   "--save-preset " + quoted(path("p.kyt")) + " --set Drive=99",
                                   // A render refused up front writes no preset either.
                                   quoted(path("in.wav")) + " " + quoted(path("out.xyz")) + " --save-preset " +
                                       quoted(path("p.kyt")),
                                   quoted(path("missing.wav")) + " " + quoted(path("out.wav")) +
                                       " --save-preset " + quoted(path("p.kyt"))}) {
        EXPECT_EQ(render(bad), 2) << bad << "\n" << log();
        // Both names are checked after every case, so no refused run may leave either file behind.
        EXPECT_FALSE(fs::exists(path("preset.txt")));
        EXPECT_FALSE(fs::exists(path("p.kyt")));
    }
}

TEST_F(RenderTest, BatchJobsRenderTheSameFilesAndReportInInputOrder) {
    fs::create_directories(folder / "in");
    std::string inputs;
    // Longest first, so with several jobs the later files finish first.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "in/take" + std::to_string(i) + ".wav";
        if (i == 3)
            std::ofstream(path(name)) << "not audio";
        else
            writeFile(path(name), music(2, 44100, static_cast<std::size_t>(60000 - 9000 * i), SF_FORMAT_WAV | SF_FORMAT_PCM_24));
        inputs += quoted(path(name)) + " ";
    }
    // The same batch is run with one job into `out1` and with three jobs into `out3`.
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string out = path(std::string("out") + jobs);
        fs::create_directories(out);
        // Exit code 1 because `take3` fails.
        EXPECT_EQ(render(inputs + "--output-dir " + quoted(out) + " --preset 8 --jobs " + jobs), 1) << log();
        const std::string summary = log();
        std::size_t last = 0;
        for (int i = 0; i < 6; ++i) {
            const auto at = summary.find("take" + std::to_string(i) + ".wav");
            ASSERT_NE(at, std::string::npos) << summary;
            // Each name must appear after the one before it, so the report follows input order
            // even when later, shorter files finish first.
            EXPECT_GT(at, last) << "input order\n" << summary;
            last = at;
        }
        EXPECT_NE(summary.find("total:  6 files, 5 rendered, 1 failed"), std::string::npos) << summary;
        // The folder already holds the first run's outputs, and this run adds `-y`.
        ASSERT_EQ(render(inputs + "--output-dir " + quoted(out) + " --preset 8 -y --json -j " + jobs), 1);
        const std::string json = log();
        // This inner `last` is an int and hides the outer one. A missing name makes `find` return
        // npos, which casts to -1 and fails the check.
        for (int i = 0, last = 0; i < 6; ++i) {
            // The trailing `", "output"` makes the match land on each entry's input field, not on
            // any other mention of the name.
            const auto at = static_cast<int>(json.find("take" + std::to_string(i) + ".wav\", \"output\""));
            EXPECT_GT(at, last) << json;
            last = at;
        }
    }
    for (int i = 0; i < 6; ++i)
        if (i != 3) {
            const std::string name = "take" + std::to_string(i) + ".wav";
            // Identical bytes in `out1` and `out3` show that the job count does not change any
            // output.
            EXPECT_EQ(textOf(path("out3/" + name)), textOf(path("out1/" + name))) << name;
            EXPECT_FALSE(textOf(path("out1/" + name)).empty());
        }
    // The job count must be a whole number from 1 to 256, so 0 is refused.
    EXPECT_EQ(render(inputs + "--output-dir " + quoted(path("out1")) + " -j 0"), 2);
    EXPECT_NE(log().find("--jobs takes a whole number from 1 to 256"), std::string::npos) << log();
}

}  // namespace
