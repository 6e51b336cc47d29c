// The manual pages made from each tool's --help, and bash completion of options, preset names
// and parameter names, run in a real bash against the built tools.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads the whole file; a missing file yields an empty string, which then fails the content checks
// instead of throwing.
std::string textOf(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ManualPages, EveryToolHasOneMadeFromItsHelp) {
    struct Page {
        const char* tool;
        const char* mentions;  // an option of its help, as roff spells it
    };
    for (const Page& page : {Page{"calorvane-render", "\\-\\-target\\-lufs"},
                             Page{"calorvane-presets", "factory\\-bank"},
                             Page{"calorvane-demo-signal", "\\-\\-seconds"},
                             Page{"calorvane-snapshot", "OUTPUT_FOLDER"}}) {
        const std::string text =
            textOf(fs::path(CALORVANE_BUILD_DIR) / "man" / (std::string(page.tool) + ".1"));
        std::string title = page.tool;
        // The .TH title is the tool name in upper case, so calorvane-render becomes
        // CALORVANE-RENDER.
        for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // rfind from position 0 can match only at the start, so the page must begin with its .TH
        // line, followed by the title and section 1.
        EXPECT_EQ(text.rfind(".TH " + title + " 1 ", 0), 0u) << page.tool << "\n"
                                                             << text.substr(0, 200);
        EXPECT_NE(text.find(".SH NAME\n"), std::string::npos) << page.tool;
        EXPECT_NE(text.find(page.mentions), std::string::npos) << page.tool;
    }
}

// What bash offers after `words` (the last one being completed), one per line.
std::string complete(const std::string& function, const std::string& words) {
    // The render tool's folder goes first on PATH, the completion script is sourced, then
    // COMP_WORDS and COMP_CWORD are set as bash would set them while completing the last word, and
    // the completion function runs; COMPREPLY is printed one entry per line.
    const std::string script =
        std::string("PATH=\"") + fs::path(CALORVANE_RENDER).parent_path().string() + ":$PATH\"; " +
        "source \"" + CALORVANE_SOURCE_DIR + "/tools/completion/calorvane\"; " + "COMP_WORDS=(" +
        words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " + function +
        " \"${COMP_WORDS[0]}\"; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // The script is passed to bash -c inside single quotes, so each single quote within it becomes
    // '\'' (close, escaped quote, reopen); this keeps the double-quoted preset names intact.
    // bash's errors are discarded.
    std::FILE* pipe = ::popen(("bash -c '" +
                               [&] {
                                   std::string quoted;
                                   for (char c : script)
                                       quoted +=
                                           c == '\'' ? std::string("'\\''") : std::string(1, c);
                                   return quoted;
                               }() +
                               "' 2>/dev/null")
                                  .c_str(),
                              "r");
    std::string out;
    char buffer[4096];
    // Reads until end of file; when popen fails, the pipe is null and the result is simply empty.
    for (std::size_t got;
         pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    if (pipe != nullptr) ::pclose(pipe);
    return out;
}

TEST(BashCompletion, OffersOptionsPresetsAndParameters) {
    struct Case {
        const char* function;
        std::string words;
        const char* offered;
    };
    const std::string render = CALORVANE_RENDER;
    // Each expected text need only appear somewhere in the output, so other candidates may be
    // offered too; "Mix F" must offer the first two Mix Finalize presets as consecutive lines.
    const Case cases[] = {
        {"_calorvane_render", "\"" + render + "\" in.wav --target", "--target-lufs\n"},
        {"_calorvane_render", "\"" + render + "\" in.wav --over", "--overwrite\n"},
        {"_calorvane_render", "\"" + render + "\" --preset \"Mix F\"",
         "Mix Finalize 1\nMix Finalize 2\n"},
        {"_calorvane_render", "\"" + render + "\" -s Dri", "Drive=\n"},
        {"_calorvane_render", "\"" + render + "\" --set Mono", "MonoStereo=\n"},
        {"_calorvane_render", "\"" + render + "\" --bits 2", "24\n"},
        {"_calorvane_presets_tool", "calorvane-presets factory-p", "factory-preset\n"},
        {"_calorvane_presets_tool", "calorvane-presets factory-preset Guit", "Guitar Track\n"},
    };
    // On failure, completion runs again so the message shows what bash actually offered.
    for (const Case& c : cases)
        EXPECT_NE(complete(c.function, c.words).find(c.offered), std::string::npos)
            << c.words << "\n"
            << complete(c.function, c.words);
}

// The pictures of docs/controls.md, measured through the built plug-in.
TEST(ControlPictures, AreMeasuredAndDrawnWithACurveEachSetting) {
    // The process id in the folder name keeps concurrent runs from sharing pictures.
    const fs::path folder =
        fs::temp_directory_path() / ("calorvane-curves-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string command =
        std::string("\"") + CALORVANE_CURVES + "\" \"" + folder.string() + "\" >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    struct Picture {
        const char* name;
        std::size_t curves;
    };
    // Each drawn curve is one polyline, so counting "<polyline" occurrences gives the number of
    // settings in the picture.
    for (const Picture& picture : {Picture{"knee.svg", 5}, Picture{"drive.svg", 4},
                                   Picture{"release.svg", 5}, Picture{"release-modes.svg", 4}}) {
        const std::string svg = textOf(folder / picture.name);
        std::size_t lines = 0;
        for (std::size_t at = svg.find("<polyline"); at != std::string::npos;
             at = svg.find("<polyline", at + 1))
            ++lines;
        EXPECT_EQ(lines, picture.curves) << picture.name;
        // Each picture must begin with an <svg element.
        EXPECT_EQ(svg.rfind("<svg ", 0), 0u) << picture.name;
    }
    // Knee 0 with Drive 0 dB leaves a sine below the ceiling as it was: its curve is the diagonal,
    // drawn from (-36, -36) at the plot's lower left corner.
    const std::string knee = textOf(folder / "knee.svg");
    // Matching the start of the points list pins the plot's origin and scale as well as the
    // curve's shape.
    EXPECT_NE(knee.find("points=\"60.0,370.0 69.8,362.2 79.5,354.3 89.3,346.4 "), std::string::npos)
        << knee.substr(0, 2000);
    // Pictures that exist are kept without --overwrite.
    const int again = std::system(command.c_str());
    // The second run targets the same folder, where the pictures now exist, so it must refuse with
    // status 2.
    EXPECT_EQ(WEXITSTATUS(again), 2);
    fs::remove_all(folder);
}

}  // namespace
