// calorvane-presets end to end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_settings.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tool through the shell and gives its exit code, or -1 if it did not exit normally
// (for example, it was killed by a signal). Standard output and error both overwrite `log` on
// every call, so the log only ever holds the latest run. `arguments` are pasted in as they are, so
// callers must quote paths themselves.
int run(const std::string& arguments, const fs::path& log) {
    const std::string command =
        std::string("\"") + CALORVANE_PRESETS + "\" " + arguments + " >\"" + log.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns the whole file as one string. A file that cannot be opened gives an empty string.
std::string text(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PresetsTool, WritesTheFactorySetAndShowsIt) {
    TempSettings settings;
    const fs::path log = settings.path() / "log";
    const fs::path bank = settings.path() / "factory.kyb";
    const fs::path preset = settings.path() / "guitar.kyt";
    ASSERT_EQ(run("factory-bank \"" + bank.string() + "\"", log), 0) << text(log);
    // The exact byte sizes of the factory bank and preset are fixed expectations.
    EXPECT_EQ(fs::file_size(bank), 5957u);
    ASSERT_EQ(run("factory-preset 19 \"" + preset.string() + "\"", log), 0) << text(log);
    EXPECT_EQ(fs::file_size(preset), 197u);

    ASSERT_EQ(run("show \"" + preset.string() + "\"", log), 0);
    const std::string shown = text(log);
    EXPECT_NE(shown.find("\"Guitar Track\""), std::string::npos);
    // The spacing inside the expected text is part of the check, so this also pins the column
    // layout of `show`.
    EXPECT_NE(shown.find("Drive        0.800000  14.40 dB"), std::string::npos) << shown;
    ASSERT_EQ(run("show \"" + bank.string() + "\"", log), 0);
    EXPECT_NE(text(log).find("31 records"), std::string::npos);
    EXPECT_NE(text(log).find("\"Track Tape Fast\""), std::string::npos);
}

TEST(PresetsTool, ErrorsExitWithTwo) {
    TempSettings settings;
    const fs::path log = settings.path() / "log";
    // The temporary stream closes at the end of this statement, so the junk is on disk before the
    // tool reads it.
    std::ofstream(settings.path() / "junk.kyt") << "not a preset";
    EXPECT_EQ(run("show \"" + (settings.path() / "junk.kyt").string() + "\"", log), 2);
    EXPECT_NE(text(log).find("Error #01: Invalid preset file!"), std::string::npos);
    EXPECT_EQ(run("show \"" + (settings.path() / "missing.kyt").string() + "\"", log), 2);
    // The output path is relative, so on success the file would land in the test's working
    // directory.
    EXPECT_EQ(run("factory-preset 31 out.kyt", log), 2);
    EXPECT_EQ(run("factory-bank /nonexistent/folder/out.kyb", log), 2);
    // The message must name both the file and the folder that does not exist.
    EXPECT_NE(text(log).find("/nonexistent/folder/out.kyb: the folder /nonexistent/folder does not exist"),
              std::string::npos)
        << text(log);
    EXPECT_EQ(run("frobnicate", log), 2);
}

TEST(PresetsTool, FactoryPresetsByNameAsByNumber) {
    TempSettings settings;
    const fs::path log = settings.path() / "log";
    const fs::path byNumber = settings.path() / "by-number.kyt";
    ASSERT_EQ(run("factory-preset 2 \"" + byNumber.string() + "\"", log), 0) << text(log);
    // The three spellings differ only in case and in space, hyphen or underscore. Each must give
    // exactly the bytes that number 2 gives.
    for (const char* name : {"\"Mastering First Aid\"", "mastering-first-aid", "MASTERING_FIRST_AID"}) {
        const fs::path byName = settings.path() / "by-name.kyt";
        // `--overwrite` is needed because `by-name.kyt` already exists after the first pass.
        ASSERT_EQ(run(std::string("factory-preset ") + name + " \"" + byName.string() + "\" --overwrite", log), 0)
            << name << text(log);
        EXPECT_EQ(text(byName), text(byNumber)) << name;
    }
    EXPECT_EQ(run("factory-preset \"Mastering Frist Aid\" out.kyt", log), 2);
    EXPECT_NE(text(log).find("Did you mean \"Mastering First Aid\"?"), std::string::npos) << text(log);
    // Checks the working directory, where the relative `out.kyt` would have gone.
    EXPECT_FALSE(fs::exists("out.kyt"));

    ASSERT_EQ(run("list", log), 0);
    // Spanning entries 9 and 10 pins the list's right-aligned two-wide numbers.
    EXPECT_NE(text(log).find("\n 9  Mix Finalize 2\n10  Mix Finalize 3\n"), std::string::npos) << text(log);
}

}  // namespace
