// No tool loses a file: every tool that writes goes through the same output checks. One table of
// cases through the built tools; each says what is on disk before, what is run, and what must
// hold after.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "tests/tools/render_fixture.h"

namespace {

using namespace render_fixture;

// The cases below reach into the fixture from outside it.
class OutputFileTest : public RenderTest {
public:
    using RenderTest::folder;
    using RenderTest::log;
    using RenderTest::path;
    using RenderTest::render;

    // Runs a built tool with the fixture's log; returns its exit code.
    int tool(const std::string& program, const std::string& arguments) {
        // The tool's output and errors both go to the file named log in the fixture folder, which
        // the message checks search.
        const std::string command =
            quoted(program) + " " + arguments + " >" + quoted(path("log")) + " 2>&1";
        const int status = std::system(command.c_str());
        // -1 for a tool that did not exit normally, so a crash never matches an expected code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string presets(const std::string& arguments) {
        return quoted(CALORVANE_PRESETS) + " " + arguments;
    }
    // Permission bits including setuid, setgid and sticky; a failed stat gives 0, so a missing
    // file shows up as a wrong mode instead of an error.
    unsigned modeOf(const std::string& name) const {
        struct stat status {};
        return ::stat(path(name).c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }
    // Frame counts tell a kept file from a replaced one, since the two test inputs differ in
    // length.
    std::size_t framesOf(const std::string& name) const { return readFile(path(name)).frames(); }
};

struct Case {
    const char* what;
    std::function<void(OutputFileTest&)> before;
    // Arguments for calorvane-render after --plugin; or, with `program`, for that tool.
    std::string arguments;
    int exitCode;
    const char* message;  // a part of what the tool says, or "" when it may say anything
    std::function<void(OutputFileTest&)> after;
    // Left null, the case runs calorvane-render through the fixture's render; otherwise tool runs
    // the named program.
    const char* program = nullptr;
};

TEST_F(OutputFileTest, EveryToolKeepsWhatItMustNotReplace) {
    // Two inputs that differ in channels, length and format: afterwards, 20000 frames means the
    // old file was kept and 5000 means the mono input was rendered over it.
    const Audio stereoLong = music(2, 44100, 20000, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    const Audio monoShort = music(1, 44100, 5000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    const auto wrote = [](OutputFileTest& t, const std::string& name, const Audio& audio) {
        writeFile(t.path(name), audio);
    };
    // name and frames are captured by value because the checker runs long after this call, when
    // the string argument it was given no longer exists.
    const auto untouched = [](const std::string& name, std::size_t frames) {
        return [name, frames](OutputFileTest& t) {
            EXPECT_EQ(t.framesOf(name), frames) << name << " was replaced";
        };
    };
    // Named once because several cases check that the input itself was kept.
    const std::string in = "in.wav";
    const Case cases[] = {
        {"an existing file without --overwrite",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", monoShort);
             wrote(t, "old.wav", stereoLong);
         },
         "in.wav old.wav", 2, "old.wav: it already exists; add --overwrite (or -y) to replace it",
         untouched("old.wav", 20000)},
        {"an existing file with -y",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", monoShort);
             wrote(t, "old.wav", stereoLong);
             // A mode other than the default lets the check afterwards show that replacing keeps
             // the old file's mode.
             fs::permissions(t.path("old.wav"), fs::perms(0640));
         },
         "in.wav old.wav -y", 0, "",
         [](OutputFileTest& t) {
             EXPECT_EQ(t.framesOf("old.wav"), 5000u);
             EXPECT_EQ(t.modeOf("old.wav"), 0640u) << "the replaced file's mode is kept";
         }},
        {"a read-only file, even with --overwrite",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", monoShort);
             wrote(t, "final.wav", stereoLong);
             // Read-only is refused even with --overwrite; afterwards both the contents and the
             // 0444 mode must be unchanged.
             fs::permissions(t.path("final.wav"), fs::perms(0444));
         },
         "in.wav final.wav --overwrite", 2, "final.wav: it is read-only",
         [](OutputFileTest& t) {
             EXPECT_EQ(t.framesOf("final.wav"), 20000u);
             EXPECT_EQ(t.modeOf("final.wav"), 0444u);
         }},
        {"a symbolic link is written through",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", monoShort);
             fs::create_directories(t.folder / "masters");
             wrote(t, "masters/song.wav", stereoLong);
             // The link's target is relative to the link's folder; writing must replace
             // masters/song.wav and leave link.wav a link.
             fs::create_symlink("masters/song.wav", t.folder / "link.wav");
         },
         "in.wav link.wav --overwrite", 0, "",
         [](OutputFileTest& t) {
             EXPECT_TRUE(fs::is_symlink(t.folder / "link.wav"));
             EXPECT_EQ(t.framesOf("masters/song.wav"), 5000u);
             EXPECT_FALSE(fs::exists(t.folder / "masters/song.wav.part"))
                 << "no temporary file left";
         }},
        {"a dangling symbolic link makes its target",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", monoShort);
             // The target does not exist yet, so writing through the link must create made.wav
             // while dangling.wav stays a link.
             fs::create_symlink("made.wav", t.folder / "dangling.wav");
         },
         "in.wav dangling.wav", 0, "",
         [](OutputFileTest& t) {
             EXPECT_TRUE(fs::is_symlink(t.folder / "dangling.wav"));
             EXPECT_EQ(t.framesOf("made.wav"), 5000u);
         }},
        {"a device is written into, without --overwrite",
         [&](OutputFileTest& t) { wrote(t, "in.wav", monoShort); }, "in.wav /dev/null", 0, "",
         [](OutputFileTest&) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
        {"a full device fails and stays a device",
         [&](OutputFileTest& t) { wrote(t, "in.wav", monoShort); }, "in.wav /dev/full", 1,
         "cannot write /dev/full: No space left on device",
         [](OutputFileTest&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); }},
        {"the input by another name",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", stereoLong);
             // sub must exist for sub/../in.wav to resolve to in.wav, so the tool must recognise
             // the input by the file it names and not by its spelling.
             fs::create_directories(t.folder / "sub");
         },
         "in.wav sub/../in.wav --overwrite", 2, "it is the same file as the input",
         untouched(in, 20000)},
        {"the input through a link",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", stereoLong);
             fs::create_symlink("in.wav", t.folder / "alias.wav");
         },
         "in.wav alias.wav -y", 2, "it is the same file as the input", untouched(in, 20000)},
        {"the input through a hard link",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", stereoLong);
             // A hard link has a path of its own but is the same file on disk, so comparing names
             // would not catch it.
             fs::create_hard_link(t.path("in.wav"), t.folder / "hard.wav");
         },
         "in.wav hard.wav -y", 2, "it is the same file as the input", untouched(in, 20000)},
        {"a folder as the output",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", monoShort);
             // A folder whose name ends in .wav is still refused, even with --overwrite.
             fs::create_directories(t.folder / "dir.wav");
         },
         "in.wav dir.wav --overwrite", 2, "dir.wav: it is a folder",
         [](OutputFileTest& t) { EXPECT_TRUE(fs::is_directory(t.folder / "dir.wav")); }},
        {"a batch output over an unrelated file",
         [&](OutputFileTest& t) {
             // Converting col/a.aiff to wav in col would write col/a.wav, an existing file that is
             // not an input, and no --overwrite is given.
             fs::create_directories(t.folder / "col");
             wrote(t, "col/a.aiff", monoShort);
             wrote(t, "col/a.wav", stereoLong);
         },
         "col/a.aiff --output-dir col --output-type wav", 2, "col/a.wav: it already exists",
         untouched("col/a.wav", 20000)},
        {"a batch output over another input, across extensions",
         [&](OutputFileTest& t) {
             // Here col/a.wav is itself an input, so writing a.aiff's output over it is refused
             // even with --overwrite.
             fs::create_directories(t.folder / "col");
             wrote(t, "col/a.aiff", monoShort);
             wrote(t, "col/a.wav", stereoLong);
         },
         "col/a.aiff col/a.wav --output-dir col --output-type wav --overwrite", 2,
         "cannot write col/a.wav: it is one of the inputs", untouched("col/a.wav", 20000)},
        {"a preset saved over the audio input",
         [&](OutputFileTest& t) { wrote(t, "in.wav", stereoLong); },
         "in.wav out.wav --save-preset in.wav -y", 2, "--save-preset writes a .kyt file",
         untouched(in, 20000)},
        {"a preset file that exists",
         [&](OutputFileTest& t) {
             wrote(t, "in.wav", monoShort);
             // Not audio, so its text is checked; out.wav must not exist afterwards, which shows
             // the refusal came before rendering.
             std::ofstream(t.path("mine.kyt")) << "keep";
         },
         "in.wav out.wav --save-preset mine.kyt", 2, "mine.kyt: it already exists",
         [](OutputFileTest& t) {
             EXPECT_EQ(textOf(t.path("mine.kyt")), "keep");
             EXPECT_FALSE(fs::exists(t.path("out.wav"))) << "refused before any work";
         }},
        {"a bank over an audio file", [&](OutputFileTest& t) { wrote(t, "x.wav", stereoLong); },
         "factory-bank x.wav -y", 2, "x.wav: the name must end in .kyb", untouched("x.wav", 20000),
         CALORVANE_PRESETS},
        {"a bank over a device", [](OutputFileTest&) {}, "factory-bank /dev/full", 2,
         "/dev/full: the name must end in .kyb",
         [](OutputFileTest&) { EXPECT_TRUE(fs::is_character_file("/dev/full")); },
         CALORVANE_PRESETS},
        {"a bank that exists",
         [](OutputFileTest& t) { std::ofstream(t.path("old.kyb")) << "keep"; },
         "factory-bank old.kyb", 2, "old.kyb: it already exists",
         [](OutputFileTest& t) { EXPECT_EQ(textOf(t.path("old.kyb")), "keep"); },
         CALORVANE_PRESETS},
        {"a bank replaced through a link keeps the link and the mode",
         [](OutputFileTest& t) {
             std::ofstream(t.path("real.kyb")) << "old";
             fs::permissions(t.path("real.kyb"), fs::perms(0600));
             // Writing through the link must keep link.kyb a link and keep real.kyb's 0600 mode.
             fs::create_symlink("real.kyb", t.folder / "link.kyb");
         },
         "factory-bank link.kyb --overwrite", 0, "",
         [](OutputFileTest& t) {
             EXPECT_TRUE(fs::is_symlink(t.folder / "link.kyb"));
             // The size shows that the factory bank replaced the three bytes of "old".
             EXPECT_EQ(fs::file_size(t.folder / "real.kyb"), 5957u);
             EXPECT_EQ(t.modeOf("real.kyb"), 0600u);
         },
         CALORVANE_PRESETS},
        {"a preset in a folder that does not exist", [](OutputFileTest&) {},
         "factory-preset 3 nowhere/p.kyt", 2, "nowhere/p.kyt: the folder",
         [](OutputFileTest& t) { EXPECT_FALSE(fs::exists(t.folder / "nowhere")); },
         CALORVANE_PRESETS},
        {"a demo signal over an existing file",
         [&](OutputFileTest& t) { wrote(t, "demo.wav", monoShort); }, "demo.wav --seconds 1", 2,
         "demo.wav: it already exists", untouched("demo.wav", 5000), CALORVANE_DEMO_SIGNAL},
    };
    // Each case runs with the fixture folder as the current directory, so relative names in
    // arguments and links resolve there; the starting folder is restored as soon as the tool
    // returns.
    const fs::path start = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is wiped and made again for each case, so no file from one case reaches the
        // next.
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
        c.before(*this);
        const int code = c.program == nullptr ? render(c.arguments) : tool(c.program, c.arguments);
        fs::current_path(start);
        EXPECT_EQ(code, c.exitCode) << log();
        // An empty message is found at position 0 of any log, so those cases accept whatever the
        // tool prints.
        EXPECT_NE(log().find(c.message), std::string::npos) << log();
        c.after(*this);
    }
}

// What each tool writes follows the name's extension.
TEST_F(OutputFileTest, TheTypeFollowsTheExtensionInEveryTool) {
    // 0.5 seconds giving 22050 frames means the demo is written at 44100 Hz; a .flac name gives
    // FLAC at 24 bits.
    ASSERT_EQ(tool(CALORVANE_DEMO_SIGNAL, quoted(path("d.flac")) + " --seconds 0.5"), 0) << log();
    const Audio demo = readFile(path("d.flac"));
    EXPECT_EQ(demo.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(demo.frames(), 22050u);
    ASSERT_EQ(tool(CALORVANE_DEMO_SIGNAL, quoted(path("d.aiff")) + " --seconds 0.5"), 0) << log();
    EXPECT_EQ(readFile(path("d.aiff")).format, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
    // An unknown extension exits with 2 and must create no file.
    EXPECT_EQ(tool(CALORVANE_DEMO_SIGNAL, quoted(path("d.xyz"))), 2);
    EXPECT_FALSE(fs::exists(path("d.xyz")));
}

}  // namespace
