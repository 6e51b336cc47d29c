// Inputs as they come: from a pipe in any format, truncated, not audio at all; and the command
// line in the forms people type (--opt=value, short options), with errors a script can read.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>

#include "tests/tools/render_fixture.h"

namespace {

using namespace render_fixture;

// The same 24-bit stereo music is written as FLAC, Ogg Vorbis, AIFF and WAV. Each copy is rendered
// twice: once read from standard input ("-") and once from the file. The two outputs must agree
// sample for sample and keep the source's frame count.
TEST_F(RenderTest, EveryReadableFormatComesThroughAPipe) {
    const Audio source = music(2, 48000, 12000, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    // The spool folder has to exist, because the check after the loop requires it to be empty, not
    // absent.
    fs::create_directories(folder / "spool");
    for (const char* extension : {"flac", "ogg", "aiff", "wav"}) {
        SCOPED_TRACE(extension);
        // The copy keeps channels, rate and samples, so only the container and encoding change
        // from one extension to the next.
        Audio typed = source;
        // Each extension maps to a libsndfile format, and "wav" falls through to the source's own
        // format.
        typed.format = std::string(extension) == "flac"   ? SF_FORMAT_FLAC | SF_FORMAT_PCM_24
                       : std::string(extension) == "ogg"  ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                       : std::string(extension) == "aiff" ? SF_FORMAT_AIFF | SF_FORMAT_PCM_24
                                                          : source.format;
        const std::string in = path(std::string("in.") + extension);
        writeFile(in, typed);
        // render's third argument is put before the command as shell text. So "cat in |
        // TMPDIR=spool" feeds the file through a pipe and sets TMPDIR for the renderer alone.
        // Process=off on both renders keeps the comparison about reading.
        ASSERT_EQ(render("- " + quoted(path("piped.wav")) + " -y --set Process=off",
                         CALORVANE_PLUGIN_PATH,
                         "cat " + quoted(in) + " | TMPDIR=" + quoted(path("spool"))),
                  0)
            << log();
        // -y is needed from the second pass on, since piped.wav and direct.wav remain from the
        // previous extension.
        ASSERT_EQ(render(quoted(in) + " " + quoted(path("direct.wav")) + " -y --set Process=off"),
                  0)
            << log();
        // The piped output is compared with the direct one rather than with the source, so the
        // check also holds for lossy Vorbis.
        EXPECT_EQ(readFile(path("piped.wav")).interleaved,
                  readFile(path("direct.wav")).interleaved);
        EXPECT_EQ(readFile(path("piped.wav")).frames(), source.frames());
    }
    // Every spooled copy made across the four piped renders must have been removed by the
    // renderer.
    EXPECT_TRUE(fs::is_empty(folder / "spool")) << "the spooled copy is gone";
    // Nothing at all on the pipe.
    EXPECT_EQ(render("- " + quoted(path("none.wav")), CALORVANE_PLUGIN_PATH, "true |"), 2);
    EXPECT_NE(log().find("cannot read standard input: nothing came in"), std::string::npos)
        << log();
}

// Three inputs are built that are not proper audio: a WAV cut in half, a zero-byte file and a
// folder named like a WAV. The truncated one must render with a warning, and the others must be
// refused with a reason.
TEST_F(RenderTest, InputsThatAreNotAudioSayWhy) {
    writeFile(path("whole.wav"), music(2, 44100, 20000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::string whole = textOf(path("whole.wav"));
    // The header is kept while the data is cut short of what it declares. For example, 20000
    // frames of 16-bit stereo make 44 + 80000 = 80044 bytes. Half is 40022, leaving (40022 - 44) /
    // 4 = 9994 whole frames, with the half frame dropped.
    std::ofstream(path("truncated.wav"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    // Constructing and discarding the stream leaves a zero-byte file.
    std::ofstream(path("empty.wav"));
    // This is a directory whose name ends in .wav, so the extension alone must not make it
    // readable.
    fs::create_directories(folder / "folder.wav");

    // A truncated file renders what it has, with a warning in the summary and in JSON.
    ASSERT_EQ(render(quoted(path("truncated.wav")) + " " + quoted(path("out.wav"))), 0) << log();
    // The expected text has two spaces after "warning:" and is matched exactly.
    EXPECT_NE(log().find("warning:  " + path("truncated.wav") + " is shorter than its header says"),
              std::string::npos)
        << log();
    // Half the file: its 44-byte header and the whole frames (four bytes each) after it.
    EXPECT_EQ(readFile(path("out.wav")).frames(), (whole.size() / 2 - 44) / 4);
    // -y is needed because out.wav exists from the first render. With --json the warning must
    // appear in the "warnings" array, which log() captures.
    ASSERT_EQ(render(quoted(path("truncated.wav")) + " " + quoted(path("out.wav")) + " -y --json"),
              0);
    EXPECT_NE(log().find("\"warnings\": [\"" + path("truncated.wav") + " is shorter"),
              std::string::npos)
        << log();
    // A whole file must report an empty array, which ties the warning to the truncation.
    ASSERT_EQ(render(quoted(path("whole.wav")) + " " + quoted(path("out.wav")) + " -y --json"), 0);
    EXPECT_NE(log().find("\"warnings\": []"), std::string::npos) << "a whole file warns of nothing";

    struct Case {
        const char* input;
        const char* reason;
    };
    // Each unreadable input must exit with 2, name its reason after the path, and leave no
    // new.wav. The check runs after every case, so an earlier case cannot hide a later one.
    for (const Case& c :
         {Case{"empty.wav", "the file is empty"}, Case{"folder.wav", "it is a folder"},
          Case{"missing.wav", "there is no such file"}}) {
        EXPECT_EQ(render(quoted(path(c.input)) + " " + quoted(path("new.wav"))), 2) << c.input;
        EXPECT_NE(log().find("cannot read " + path(c.input) + ": " + c.reason), std::string::npos)
            << log();
        EXPECT_FALSE(fs::exists(path("new.wav")));
    }
}

// The long spellings with --quiet produce the reference file. The "=" spellings and the one-letter
// options must then produce identical bytes.
TEST_F(RenderTest, OptionsTakeEqualsAndShortForms) {
    writeFile(path("in.wav"), music(2, 44100, 8000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("long.wav")) +
                     " --preset 8 --set Drive=4dB --set Mix=70 --bits 16 --quiet"),
              0)
        << log();
    // The whole log must be empty, not just free of the summary.
    EXPECT_EQ(log(), "") << "--quiet prints nothing";
    for (const char* form : {"--preset=8 --set=Drive=4dB --set=Mix=70 --bits=16 -q",
                             "-p 8 -s Drive=4dB -s Mix=70 -b 16 -q"}) {
        // -y is needed because short.wav remains from the previous form.
        ASSERT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("short.wav")) + " -y " + form),
                  0)
            << form << "\n"
            << log();
        // The bytes, header included, are compared, so every option must have reached the same
        // setting.
        EXPECT_EQ(textOf(path("short.wav")), textOf(path("long.wav"))) << form;
    }
    // A flag that takes no value is a usage error when given one, not silently ignored.
    EXPECT_EQ(render(quoted(path("in.wav")) + " " + quoted(path("x.wav")) + " --quiet=yes"), 2);
    EXPECT_NE(log().find("--quiet takes no value"), std::string::npos) << log();
}

TEST_F(RenderTest, WithJsonErrorsAndListsAreJsonToo) {
    writeFile(path("in.wav"), music(1, 44100, 3000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    struct Case {
        std::string arguments;
        int code;
        std::string json;
    };
    // The expected JSON escapes quotes inside the message, as with \"12\" for the rejected --bits
    // value. Each error object ends with exit_code and a newline.
    const Case cases[] = {
        {quoted(path("missing.wav")) + " " + quoted(path("o.wav")) + " --json", 2,
         "{\"error\": \"cannot read " + path("missing.wav") +
             ": there is no such file\", \"exit_code\": 2}\n"},
        {quoted(path("in.wav")) + " " + quoted(path("o.wav")) + " --json --bits 12", 2,
         "{\"error\": \"--bits takes 16, 24, 32 or float, got \\\"12\\\"\", \"exit_code\": 2}\n"},
        {quoted(path("in.wav")) + " " + quoted(path("in.wav")) + " --json -y", 2,
         "{\"error\": \"cannot write " + path("in.wav") +
             ": it is one of the inputs\", \"exit_code\": 2}\n"},
    };
    for (const Case& c : cases) {
        // The fourth argument sends standard output to a file, so the whole JSON line can be
        // compared.
        EXPECT_EQ(render(c.arguments, CALORVANE_PLUGIN_PATH, "", path("stdout")), c.code)
            << c.arguments;
        EXPECT_EQ(textOf(path("stdout")), c.json);
        // The plain message still goes to standard error alongside the JSON on standard output.
        EXPECT_NE(log().find("calorvane-render: "), std::string::npos)
            << "people still read standard error";
    }
    ASSERT_EQ(render("--list-presets --json", CALORVANE_PLUGIN_PATH, "", path("stdout")), 0);
    const std::string list = textOf(path("stdout"));
    // rfind at position 0 tests for a prefix: the array must open with slot 0 named "Current".
    EXPECT_EQ(list.rfind("[\n  {\"slot\": 0, \"name\": \"Current\"},", 0), 0u) << list;
    EXPECT_NE(list.find("{\"slot\": 30, \"name\": "), std::string::npos) << list;

    // The parameter hosts see as "-" shows the name --set takes.
    ASSERT_EQ(render("--list-params"), 0);
    // The padding between the quoted host name, the quoted unit and the value is part of the
    // match.
    EXPECT_NE(log().find("\"-\"            \" ms \"   0.0000   (--set MeterDelay)"),
              std::string::npos)
        << log();
}

// A 24-bit WAV is written with a broadcast chunk and title, artist, album, date and comment
// strings. It is then rendered to WAV, FLAC and AIFF, and the tags are read back from each output.
TEST_F(RenderTest, MetadataIsCarriedWhereTheTypeHoldsIt) {
    const Audio audio = music(2, 44100, 6000, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    {
        SF_INFO info{};
        info.channels = 2;
        info.samplerate = 44100;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE* file = sf_open(path("tagged.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        SF_BROADCAST_INFO bext{};
        // snprintf bounds each copy by the fixed-size field and terminates it with NUL.
        std::snprintf(bext.description, sizeof bext.description, "%s", "Final master, side A");
        std::snprintf(bext.originator, sizeof bext.originator, "%s", "Studio Nine");
        ASSERT_EQ(sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof bext), SF_TRUE);
        sf_set_string(file, SF_STR_TITLE, "Night Drive");
        sf_set_string(file, SF_STR_ARTIST, "The Examples");
        sf_set_string(file, SF_STR_ALBUM, "Test Pressings");
        sf_set_string(file, SF_STR_DATE, "2026");
        sf_set_string(file, SF_STR_COMMENT, "mastered twice");
        sf_writef_double(file, audio.interleaved.data(), static_cast<sf_count_t>(audio.frames()));
        sf_close(file);
    }
    for (const char* extension : {"wav", "flac", "aiff"}) {
        SCOPED_TRACE(extension);
        const std::string out = path(std::string("out.") + extension);
        ASSERT_EQ(render(quoted(path("tagged.wav")) + " " + quoted(out)), 0) << log();
        SF_INFO info{};
        SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        // A null from sf_get_string becomes "", so a missing tag fails the comparison instead of
        // constructing a std::string from null.
        const auto text = [file](int kind) {
            const char* value = sf_get_string(file, kind);
            return std::string(value != nullptr ? value : "");
        };
        EXPECT_EQ(text(SF_STR_TITLE), "Night Drive");
        EXPECT_EQ(text(SF_STR_ARTIST), "The Examples");
        if (std::string(extension) != "aiff") {  // AIFF has no album or date
            EXPECT_EQ(text(SF_STR_ALBUM), "Test Pressings");
            EXPECT_EQ(text(SF_STR_DATE), "2026");
        }
        EXPECT_EQ(text(SF_STR_COMMENT), "mastered twice");
        // The broadcast query runs for every type, but only the WAV output must carry the chunk.
        SF_BROADCAST_INFO bext{};
        const bool hasBext =
            sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof bext) == SF_TRUE;
        if (std::string(extension) == "wav") {
            ASSERT_TRUE(hasBext);
            EXPECT_STREQ(bext.description, "Final master, side A");
            EXPECT_STREQ(bext.originator, "Studio Nine");
        }
        sf_close(file);
    }
}

}  // namespace
