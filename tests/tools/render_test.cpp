// calorvane-render end to end: small generated files through the built tool and plug-in.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effect/presets/factory_presets.h"
#include "effect/presets/preset_file_format.h"
#include "tests/support/temp_settings.h"
#include "tests/tools/render_fixture.h"
#include "tools/render/parameter_values.h"

namespace {

using namespace render_fixture;

// An impulse at frame 1000 in 5000 silent frames shows any shift. With Process=off every sample
// must return within 1e-4, and with processing the loudest sample must still sit at frame 1000.
// Four channel, rate and format combinations are run, including FLAC.
TEST_F(RenderTest, OutputIsAlignedAndAsLongAsTheInput) {
    struct Case {
        int channels, rate, format;
        const char* extension;
    };
    const Case cases[] = {
        {2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "wav"},
        {1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "wav"},
        {2, 96000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, "wav"},
        {1, 96000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "flac"},
    };
    for (const Case& c : cases) {
        Audio input{c.channels, c.rate, c.format, std::vector<double>(5000 * static_cast<std::size_t>(c.channels), 0.0)};
        // Interleaved index 1000 × channels is the first channel of frame 1000.
        input.interleaved[1000 * static_cast<std::size_t>(c.channels)] = 0.5;
        const std::string in = path(std::string("impulse-in.") + c.extension);
        const std::string out = path(std::string("impulse-out.") + c.extension);
        writeFile(in, input);
        ASSERT_EQ(render(quoted(in) + " " + quoted(out) + " --set Process=off -y"), 0) << log();
        const Audio output = readFile(out);
        EXPECT_EQ(output.frames(), input.frames());
        // No --bits is given, so the output must keep the input's encoding, 16-bit FLAC included.
        EXPECT_EQ(output.format, input.format) << "the input's format is kept";
        EXPECT_EQ(output.rate, input.rate);
        for (std::size_t i = 0; i < output.interleaved.size(); ++i)
            ASSERT_NEAR(output.interleaved[i], input.interleaved[i], 1e-4) << c.rate << " " << i;

        // Processing too keeps the impulse where it was.
        ASSERT_EQ(render(quoted(in) + " " + quoted(out) + " --overwrite"), 0) << log();
        const Audio processed = readFile(out);
        std::size_t peak = 0;
        // The strict comparison keeps the first of equal peaks. Dividing its interleaved index by
        // the channel count gives the frame.
        for (std::size_t i = 0; i < processed.interleaved.size(); ++i)
            if (std::fabs(processed.interleaved[i]) > std::fabs(processed.interleaved[peak])) peak = i;
        EXPECT_EQ(peak / static_cast<std::size_t>(c.channels), 1000u) << c.rate;
    }
}

// One preset is rendered through the default path and with --double. Per-sample agreement within
// 1e-5 leaves room for float rounding while catching any real difference between the two paths.
TEST_F(RenderTest, DoublePathMatchesTheFloatPath) {
    writeFile(path("in.wav"), music(2, 44100, 20000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_EQ(render("\"" + path("in.wav") + "\" \"" + path("single.wav") + "\" --preset \"Mix Finalize 1\""), 0) << log();
    ASSERT_EQ(render("\"" + path("in.wav") + "\" \"" + path("double.wav") + "\" --preset \"Mix Finalize 1\" --double"), 0) << log();
    const Audio single = readFile(path("single.wav"));
    const Audio twice = readFile(path("double.wav"));
    ASSERT_EQ(single.interleaved.size(), twice.interleaved.size());
    for (std::size_t i = 0; i < single.interleaved.size(); ++i)
        ASSERT_NEAR(single.interleaved[i], twice.interleaved[i], 1e-5) << i;
}

// Factory preset 19 is reached five ways: by its name in lower case, by number, from a .kyt file
// written from its values, and as slot 19 of a 31-slot bank. All five must give identical samples.
// A render without a preset must differ, so the comparison cannot pass by accident.
TEST_F(RenderTest, PresetsByNameNumberFileAndBankAgree) {
    writeFile(path("in.wav"), music(2, 44100, 12000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    PresetRecord guitar;
    guitar.name = factoryPresetName(19);
    guitar.values = factoryPresetValues(19);
    std::string error;
    // writeFileAtomically reports failure by returning false and filling error.
    ASSERT_TRUE(preset_file::writeFileAtomically(path("guitar.kyt"), preset_file::serializePreset(guitar), &error));

    ASSERT_EQ(render("\"" + path("in.wav") + "\" \"" + path("a.wav") + "\" --preset \"guitar track\""), 0) << log();
    ASSERT_EQ(render("\"" + path("in.wav") + "\" \"" + path("b.wav") + "\" --preset 19"), 0) << log();
    ASSERT_EQ(render("\"" + path("in.wav") + "\" \"" + path("c.wav") + "\" --preset \"" + path("guitar.kyt") + "\""), 0) << log();
    ASSERT_EQ(render("\"" + path("in.wav") + "\" \"" + path("d.wav") + "\""), 0) << log();
    // The bank holds slots 0 through 30, matching the numbers --preset takes; 31 is refused in the
    // error cases.
    std::vector<PresetRecord> bank(31);
    for (int slot = 0; slot < 31; ++slot) {
        bank[static_cast<std::size_t>(slot)].name = factoryPresetName(slot);
        bank[static_cast<std::size_t>(slot)].values = factoryPresetValues(slot);
    }
    ASSERT_TRUE(preset_file::writeFileAtomically(path("factory.kyb"), preset_file::serializeBank(bank), &error));
    ASSERT_EQ(render("\"" + path("in.wav") + "\" \"" + path("e.wav") + "\" --bank \"" + path("factory.kyb") + "\" --slot 19"), 0) << log();
    EXPECT_EQ(readFile(path("e.wav")).interleaved, readFile(path("a.wav")).interleaved);
    const Audio a = readFile(path("a.wav")), b = readFile(path("b.wav")), c = readFile(path("c.wav")),
                plain = readFile(path("d.wav"));
    EXPECT_EQ(a.interleaved, b.interleaved);
    EXPECT_EQ(a.interleaved, c.interleaved);
    EXPECT_NE(a.interleaved, plain.interleaved) << "the preset changes the sound";
}

// parseParameterSetting turns "Name=value" text in display units, plus a factor, into a host index
// and a normalized 0..1 value. It returns nullopt with a message on failure. For Drive at factor
// 1, 6 dB gives 0.625 and -24 gives 0, since (6 + 24) / 48 = 0.625. At factor 0.25, Drive=6 gives
// 1.0 and Drive=7 is refused.
TEST(RenderSettings, DisplayUnitsLandOnNormalizedValues) {
    struct Case {
        const char* text;
        double fine;
        int index;
        float normalized;
    };
    const Case cases[] = {
        {"Drive=6dB", 1, 4, 0.625f},       {"drive=-24", 1, 4, 0.0f},       {"Drive=6", 0.25, 4, 1.0f},
        {"HighFreq=4000", 1, 10, 0.5f},    {"LowFreq=100 Hz", 1, 11, 0.5f}, {"Release=x1", 1, 7, 0.5f},
        {"Release=4x", 1, 7, 1.0f},        {"Mix=50%", 1, 12, 0.5f},        {"Ceiling=-12", 1, 13, 0.0f},
        {"Output=6", 0.25, 14, 1.0f},      {"LowRel=16", 1, 18, 1.0f},      {"MidSat=0", 1, 16, 0.5f},
        {"FineTune=25", 1, 24, 1.0f / 3},  {"FineTune=13%", 1, 24, 0.0f},   {"Mode=multi", 1, 1, 1.0f},
        {"Mono Stereo=mono", 1, 2, 0.0f},  {"Meters=post", 1, 21, 1.0f},    {"L R=l", 1, 30, 0.5f},
        {"FAT=on", 1, 26, 1.0f},           {"Brickwall=off", 1, 29, 0.0f},  {"Process=0.7", 1, 0, 0.7f},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto setting = parseParameterSetting(c.text, c.fine, &error);
        ASSERT_TRUE(setting.has_value()) << c.text << ": " << error;
        EXPECT_EQ(setting->index, c.index) << c.text;
        EXPECT_NEAR(setting->normalized, c.normalized, 1e-6) << c.text;
    }
    // Out-of-range, unknown, non-numeric, NaN and value-less settings must all fail with a
    // message. Only Drive=7 is tried at factor 0.25.
    for (const char* bad : {"Drive=30", "Drive=7", "Loudness=3", "Mix=abc", "Mode=sideways", "HighFreq=500",
                            "FineTune=33", "Drive", "Mix=nan"}) {
        std::string error;
        EXPECT_FALSE(parseParameterSetting(bad, bad == std::string("Drive=7") ? 0.25 : 1, &error).has_value()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// Each usage or input problem must exit with 2, and only the missing plug-in exits with 1. No case
// may leave out.wav, out.flac or a ".part" file.
TEST_F(RenderTest, ErrorsExitWithTheirCodeAndWriteNothing) {
    writeFile(path("in.wav"), music(2, 44100, 4000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    writeFile(path("three.wav"), music(3, 44100, 1000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    writeFile(path("slow.wav"), music(1, 8000, 1000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    std::ofstream(path("junk.wav")) << "this is not audio";
    std::ofstream(path("bad.kyt")) << "VCKK?garbage";
    // This zero-filled bank file is used with --slot 31, one past the last slot.
    std::ofstream(path("factory.kyb")) << std::string(5957, '\0');
    const std::string in = "\"" + path("in.wav") + "\" ";
    const std::string out = "\"" + path("out.wav") + "\"";
    struct Case {
        const char* what;
        std::string arguments;
        int code;
    };
    const Case cases[] = {
        {"no files", "", 2},
        {"one file", in, 2},
        {"missing input", "\"" + path("missing.wav") + "\" " + out, 2},
        {"not audio", "\"" + path("junk.wav") + "\" " + out, 2},
        {"three channels", "\"" + path("three.wav") + "\" " + out, 2},
        {"8 kHz", "\"" + path("slow.wav") + "\" " + out, 2},
        {"output is the input", in + "\"" + path("in.wav") + "\"", 2},
        {"unknown parameter", in + out + " --set Loudness=11", 2},
        {"value out of range", in + out + " --set Drive=40dB", 2},
        {"unknown preset", in + out + " --preset \"No Such Preset\"", 2},
        {"preset number", in + out + " --preset 31", 2},
        {"damaged preset file", in + out + " --preset \"" + path("bad.kyt") + "\"", 2},
        {"bank without slot", in + out + " --bank \"" + path("bad.kyt") + "\"", 2},
        {"unknown option", in + out + " --loud", 2},
        {"bank slot out of range", in + out + " --bank \"" + path("factory.kyb") + "\" --slot 31", 2},
        {"damaged bank", in + out + " --bank \"" + path("bad.kyt") + "\" --slot 3", 2},
        {"output folder missing", in + "\"" + path("no-such-folder/out.wav") + "\"", 2},
        {"float output into FLAC", in + "\"" + path("out.flac") + "\" --format float", 2},
        {"missing plug-in", in + out + " --plugin /nonexistent/plugin.so", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render(c.arguments), c.code) << c.what << "\n" << log();
        EXPECT_FALSE(fs::exists(path("out.wav"))) << c.what;
        EXPECT_FALSE(fs::exists(path("out.flac"))) << c.what;
        EXPECT_FALSE(log().empty()) << c.what << ": a message explains it";
    }
    // Any name containing ".part" left in the folder after all cases fails the test.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << "no temporary file left";
}

// The plug-in's own display texts are the oracle: a value given in display units shows as itself.
// The display text of host index `index` in a --list-params listing; "(missing)" when absent.
std::string displayIn(const std::string& listing, int index) {
    // The row prefix is a newline, the index right-aligned in five columns and two spaces; for
    // index 4 that is "\n    4  ". A row on the listing's very first line is therefore never
    // found.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "\n%5d  ", index);
    const auto line = listing.find(prefix);
    if (line == std::string::npos) return "(missing)";
    // The first quote after the row start opens the name and the next one closes it. The display
    // text is the following quoted span.
    const auto nameEnd = listing.find('"', listing.find('"', line) + 1);
    const auto displayStart = listing.find('"', nameEnd + 1) + 1;
    const auto displayEnd = listing.find('"', displayStart);
    return listing.substr(displayStart, displayEnd - displayStart);
}

// Both builds through the same options, each with its own indices, band ranges and factory
// values.
TEST_F(RenderTest, SettingsInDisplayUnitsShowAsGiven) {
    const char* const main = CALORVANE_PLUGIN_PATH;
    const char* const classic = CALORVANE_CLASSIC_PLUGIN_PATH;
    struct Case {
        const char* plugin;
        const char* arguments;
        int index;
        const char* display;
    };
    // FineTune and Drive are set in both orders, so each must keep its own value whatever its
    // place on the command line. Display texts such as " MultiBand " are compared with the
    // plug-in's padding. The two builds use different indices for the same names, for example LR
    // at 30 and 36.
    const Case cases[] = {
        {main, "--set Drive=6dB", 4, "6.00"},
        {main, "--set \"Drive=-3.5 dB\"", 4, "-3.50"},
        {main, "--set FineTune=25 --set Drive=6", 4, "6.00"},
        {main, "--set Drive=6 --set FineTune=25", 24, "25"},
        {main, "--set FineTune=25 --set Ceiling=6", 13, "6.00"},
        {main, "--set HighFreq=4000Hz", 10, "4000"},
        {main, "--set LowFreq=50", 11, "50.0"},
        {main, "--set Release=x2", 7, "2.00"},
        {main, "--set HighRel=0.25x", 20, "0.25"},
        {main, "--set Mix=37.5%", 12, "37.5"},
        {main, "--set LowSat=-6", 15, "-6.00"},
        {main, "--set Mode=multi", 1, " MultiBand "},
        {main, "--set monostereo=mono", 2, " Mono "},
        {main, "--set LR=r", 30, " R "},
        {main, "--set Meters=post", 21, " Post "},
        {main, "--fat", 26, " FAT "},
        {main, "--preset \"Guitar Track\"", 4, "14.40"},
        {main, "--preset 19 --set Drive=0", 4, "0.00"},
        {classic, "--set LowSat=6", 15, "6.00"},
        {classic, "--set LowRel=4x", 18, "4.00"},
        {classic, "--set LR=r", 36, " R "},
        {classic, "--set FineTune=25 --set Drive=6", 4, "6.00"},
        {classic, "--set Drive=6 --set FineTune=25", 28, "25"},
        {classic, "--set Brickwall=off", 34, " Off "},
        {classic, "--preset \"Mix Finalize 1\"", 18, "4.00"},  // the main build's factor, at 1.0 here
        {classic, "--preset \"Guitar Track\"", 4, "14.40"},
    };
    for (const Case& c : cases) {
        // With --list-params, settings and presets are applied before the table is printed, so
        // each row shows the resulting display text.
        ASSERT_EQ(render(std::string("--list-params ") + c.arguments, c.plugin), 0) << c.arguments << "\n" << log();
        EXPECT_EQ(displayIn(log(), c.index), c.display) << c.plugin << " " << c.arguments << "\n" << log();
    }
    ASSERT_EQ(render("--list-params"), 0);
    // The bare listing must also carry the build's identity strings and its latency in samples.
    for (const char* identity : {"KYT Calorvane2", "www.kytheral.com", "KKCV", "639 samples"})
        EXPECT_NE(log().find(identity), std::string::npos) << identity << "\n" << log();
}

// What only the classic build lists and refuses: its band ranges, and no FAT.
TEST_F(RenderTest, ClassicLayoutListsItsRangesAndRefusesFat) {
    // The classic build must list its band ranges and omit FAT. --fat and --set FAT=on are then
    // refused with 2, as is a LowSat value past the listed 6 dB.
    ASSERT_EQ(render("--list-params", CALORVANE_CLASSIC_PLUGIN_PATH), 0);
    for (const char* shown : {"KYT Calorvane - analog", "KkCV", "127 samples", "LowSat: -6..6 dB", "LowRel: x0.25..x4"})
        EXPECT_NE(log().find(shown), std::string::npos) << shown << "\n" << log();
    EXPECT_EQ(log().find("FAT:"), std::string::npos) << "no FAT to set";
    EXPECT_EQ(render("--list-params --fat", CALORVANE_CLASSIC_PLUGIN_PATH), 2) << log();
    EXPECT_EQ(render("--list-params --set FAT=on", CALORVANE_CLASSIC_PLUGIN_PATH), 2) << log();
    EXPECT_EQ(render("--list-params --set LowSat=7", CALORVANE_CLASSIC_PLUGIN_PATH), 2) << "outside -6..6";
}

// Another latency (not a multiple of the block), files shorter than it, empty files and a
// plug-in that fails half way, through a stand-in effect.
TEST_F(RenderTest, AnyLatencyAndLengthComeOutAligned) {
    struct Case {
        int channels;
        std::size_t frames;
    };
    // A 100-sample latency is run over 1500 frames, over 50 frames (shorter than the latency),
    // over an empty file, and over exactly 512 frames.
    for (const Case& c : {Case{2, 1500}, Case{1, 1500}, Case{2, 50}, Case{1, 0}, Case{2, 512}}) {
        Audio input = music(c.channels, 48000, c.frames, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        // Markers go at frames 0, 99, 511, 512 and the last. With 0 frames, c.frames - 1 wraps to
        // the largest size_t, and the n < c.frames check skips it along with the rest.
        for (std::size_t n : {std::size_t{0}, std::size_t{99}, std::size_t{511}, std::size_t{512}, c.frames - 1})
            if (n < c.frames) input.interleaved[n * static_cast<std::size_t>(c.channels)] = 0.9;
        writeFile(path("in.wav"), input);
        ASSERT_EQ(render("\"" + path("in.wav") + "\" \"" + path("out.wav") + "\" -y", CALORVANE_FAKE_EFFECT), 0) << log();
        EXPECT_NE(log().find("latency compensated: 100 samples"), std::string::npos) << log();
        // A pure delay: once compensated, the output is the input to the bit.
        EXPECT_EQ(readFile(path("out.wav")).interleaved, readFile(path("in.wav")).interleaved)
            << c.channels << " x " << c.frames;
    }
}

// Failures through CALORVANE_FAKE_EFFECT are checked. One partway through the render, driven by
// the environment text, exits 1. Options this effect's layout or processing cannot take exit 2.
// Either way neither out.wav nor a ".part" file may remain.
TEST_F(RenderTest, StandInEffectFailuresWriteNothing) {
    writeFile(path("in.wav"), music(2, 44100, 5000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::string files = "\"" + path("in.wav") + "\" \"" + path("out.wav") + "\"";
    struct Case {
        const char* what;
        std::string arguments, environment;
        int code;
    };
    const Case cases[] = {
        {"samples that are not numbers half way", files, "FAKE_EFFECT_NAN_AFTER=3000", 1},
        {"factory preset on another layout", files + " --preset Default", "", 2},
        {"setting on another layout", files + " --set Drive=3", "", 2},
        {"FAT on another layout", files + " --fat", "", 2},
        {"no 64-bit processing", files + " --double", "", 2},
    };
    for (const Case& c : cases) {
        // The environment string is passed as render's third argument, the same slot that carries
        // shell text in the piping tests.
        EXPECT_EQ(render(c.arguments, CALORVANE_FAKE_EFFECT, c.environment), c.code) << c.what << "\n" << log();
        EXPECT_FALSE(fs::exists(path("out.wav"))) << c.what;
        EXPECT_FALSE(log().empty()) << c.what << ": a message explains it";
    }
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << "no temporary file left";
}

// Dashes stand in for spaces and case is ignored in preset and parameter names, so both spellings
// must give identical bytes. A misspelling gets a "Did you mean" hint, and a name with nothing
// near gets the full list.
TEST_F(RenderTest, NamesForgiveDashesAndSuggestNearMisses) {
    writeFile(path("in.wav"), music(2, 44100, 6000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const std::string files = quoted(path("in.wav")) + " " + quoted(path("out.wav"));
    ASSERT_EQ(render(files + " --preset \"Mastering First Aid\" --set \"Mono Stereo=mono\""), 0) << log();
    const std::string reference = textOf(path("out.wav"));
    ASSERT_EQ(render(files + " --preset Mastering-First-Aid --set mono-stereo=mono -y"), 0) << log();
    EXPECT_EQ(textOf(path("out.wav")), reference);
    // The file is removed so each failing case can prove it wrote nothing.
    fs::remove(path("out.wav"));

    struct Case {
        std::string arguments;
        const char* message;
    };
    const Case cases[] = {
        {" --preset \"Mastering Frist Aid\"", "Did you mean \"Mastering First Aid\"?"},
        {" --set Drvie=3", "unknown parameter \"Drvie\". Did you mean \"Drive\"?"},
        {" --set Loudness=3", "accepted:\n  Process: off|on (or 0..1)\n"},  // nothing near: the whole list
        {" --preset 2 --preset 8", "give --preset once"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render(files + c.arguments), 2) << c.arguments;
        EXPECT_NE(log().find(c.message), std::string::npos) << c.arguments << "\n" << log();
        EXPECT_FALSE(fs::exists(path("out.wav"))) << c.arguments;
    }
    // With nothing near, the factory list comes with its numbers lined up.
    EXPECT_EQ(render(files + " --preset Zzzzzz"), 2);
    // Slot numbers are right-aligned in four columns, so 9 and 10 line up.
    EXPECT_NE(log().find("\n   9  Mix Finalize 2\n  10  Mix Finalize 3\n"), std::string::npos) << log();
}

}  // namespace
