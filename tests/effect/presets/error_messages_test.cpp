// The message layer's run-time path, with a stand-in zenity on PATH: no real dialog appears.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/message_box.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_settings.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole file into a string; a missing file yields an empty string.
std::string text(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test runs in its own temporary folder, with PATH pointing there only, so the only zenity
// found is the scripted one.
class ErrorMessagesTest : public ::testing::Test {
protected:
    // A zenity that writes its arguments, one a line, and exits with `exitCode`.
    void installZenity(int exitCode) {
        const fs::path script = folder.path() / "zenity";
        // printf '%s\n' writes each argument on its own line, so the arguments can be compared
        // exactly as one string.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << arguments.string() << "\"\nexit "
                              << exitCode << "\n";
        // owner_all includes execute permission; without it the script could not be run as a
        // program.
        fs::permissions(script, fs::perms::owner_all);
    }

    TempSettings folder;
    fs::path arguments = folder.path() / "arguments";
    ScopedVariable path{"PATH", folder.path().c_str()};
    // WAYLAND_DISPLAY is cleared so that the DISPLAY value each test sets decides whether a dialog
    // is tried.
    ScopedVariable wayland{"WAYLAND_DISPLAY", nullptr};
};

TEST_F(ErrorMessagesTest, AConfirmedDialogCarriesCaptionAndTextAsPlainText) {
    const ScopedVariable display("DISPLAY", ":7");
    installZenity(0);
    ::testing::internal::CaptureStderr();
    platform::showErrorMessage("Error...", "Not a bank file! <b>");
    // A dialog that succeeds writes nothing to standard error.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // --no-markup keeps "<b>" as literal text, and the caption and text arrive as separate --title
    // and --text arguments.
    EXPECT_EQ(text(arguments), "--error\n--no-markup\n--title=Error...\n--text=Not a bank file! <b>\n");
}

TEST_F(ErrorMessagesTest, StandardErrorWhenNoDialogCanBeShown) {
    struct Case {
        const char* display;
        int zenityExit;  // -1: no zenity installed
    };
    // The cases are: zenity fails with exit 1, zenity is absent, or there is no display at all.
    // Each must fall back to standard error.
    const Case cases[] = {{":7", 1}, {":7", -1}, {nullptr, 0}};
    for (const Case& c : cases) {
        const ScopedVariable display("DISPLAY", c.display);
        // Leftovers from the previous case are removed; fs::remove on a missing file just returns
        // false.
        fs::remove(folder.path() / "zenity");
        fs::remove(arguments);
        if (c.zenityExit >= 0) installZenity(c.zenityExit);
        ::testing::internal::CaptureStderr();
        platform::showErrorMessage("Error...", "Error #01: Invalid preset file!");
        // The fallback prints the caption, a space, then the text.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error... Error #01: Invalid preset file!\n")
            << (c.display ? c.display : "no display") << " " << c.zenityExit;
        if (c.display == nullptr) {
            EXPECT_FALSE(fs::exists(arguments)) << "no dialog is tried without a display";
        }
    }
}

}  // namespace
