// --help and --version of the command-line tools: standard output, exit 0, every option named.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// code stays -1 when popen fails or the tool does not exit normally.
struct ToolRun {
    int code;
    std::string out;
};

// Standard output only: help that went to standard error would not page through `less`.
ToolRun run(const std::string& command) {
    // Starting at -1 means a failed popen can never pass as exit code 0.
    ToolRun result{-1, ""};
    // Standard error is discarded, so text the tool wrote only there never reaches out.
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    // Reads in 4096-byte pieces until fread returns 0, at end of output or on error.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, got);
    // pclose returns a wait status like std::system, decoded the same way.
    const int status = ::pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(ToolHelp, EveryToolAnswersHelpAndVersion) {
    struct Tool {
        const char* name;
        const char* path;
        std::vector<std::string> options;  // each must be described in the help
    };
    // Each entry is matched as a substring of the help text. Fragments such as "-y," or "Mix:
    // 0..100 %" pin down exact wording, not just option names.
    const Tool tools[] = {
        {"calorvane-render",
         CALORVANE_RENDER,
         {"--preset",
          "--bank",
          "--slot",
          "--set",
          "--fat",
          "--double",
          "--bits",
          "--format",
          "--no-dither",
          "--output-dir",
          "--output-type",
          "--save-preset",
          "--json",
          "--quiet",
          "--plugin",
          "--list-presets",
          "--list-params",
          "--overwrite",
          "-y,",
          "--preset=8",
          "--version",
          "Drive: -24..24 dB",
          "Mix: 0..100 %",
          "HighFreq: 1000..16000 Hz",
          "Release: x0.25..x4",
          "Mode: single|multi (or 0..1)"}},
        {"calorvane-presets",
         CALORVANE_PRESETS,
         {"show", "list", "factory-bank", "factory-preset", "--overwrite", "--version"}},
        {"calorvane-demo-signal", CALORVANE_DEMO_SIGNAL, {"--seconds", "--rate", "--overwrite", "--version"}},
        {"calorvane-snapshot", CALORVANE_SNAPSHOT, {"OUTPUT_FOLDER", "PERCENT", "editor-front.png", "--version"}},
        {"calorvane-curves", CALORVANE_CURVES, {"OUTPUT_FOLDER", "--plugin", "--overwrite", "--version"}},
    };
    for (const Tool& tool : tools) {
        for (const char* ask : {"--help", "-h"}) {
            const ToolRun help = run(std::string("\"") + tool.path + "\" " + ask);
            EXPECT_EQ(help.code, 0) << tool.name << " " << ask;
            for (const char* part : {"usage:", "Exit codes:", "Examples:"})
                EXPECT_NE(help.out.find(part), std::string::npos) << tool.name << " lacks " << part;
            for (const std::string& option : tool.options)
                EXPECT_NE(help.out.find(option), std::string::npos)
                    << tool.name << " lacks " << option;
            // Two examples, each a command line of the tool itself.
            const std::string examples = help.out.substr(help.out.find("Examples:"));
            std::size_t count = 0;
            // Counts only lines that start with two spaces and the tool's name, so a mention of
            // the name inside prose does not count as an example.
            for (std::size_t at = examples.find(std::string("\n  ") + tool.name);
                 at != std::string::npos;
                 at = examples.find(std::string("\n  ") + tool.name, at + 1))
                ++count;
            // Exactly two examples; a third one fails as surely as a missing one.
            EXPECT_EQ(count, 2u) << tool.name;
        }
        // Help wins wherever it stands, even after a mistake.
        EXPECT_EQ(run(std::string("\"") + tool.path + "\" --no-such-option --help").code, 0)
            << tool.name;
        for (const char* ask : {"--version", "-V"}) {
            const ToolRun version = run(std::string("\"") + tool.path + "\" " + ask);
            EXPECT_EQ(version.code, 0) << tool.name;
            // rfind with position 0 checks that the output starts with the tool name and a space.
            EXPECT_EQ(version.out.rfind(std::string(tool.name) + " ", 0), 0u) << version.out;
            // The only newline is the last character, so the version is exactly one line with a
            // trailing newline.
            EXPECT_EQ(version.out.find('\n'), version.out.size() - 1)
                << "one line: " << version.out;
            EXPECT_TRUE(version.out.find_first_of("0123456789") != std::string::npos)
                << version.out;
        }
        // An unknown option alone is a usage error with exit 2.
        EXPECT_EQ(run(std::string("\"") + tool.path + "\" --no-such-option").code, 2) << tool.name;
    }
}

}  // namespace
